#include "standin/pci/root_bridge.h"

#include "base/byte_reader.h"
#include "base/device_path.h"
#include "base/dxe/pcd.h"

namespace standin::pci {
namespace {

using ROOT_BRIDGE_IO = EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL;
using DESCRIPTOR = EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR;

// Below this, the pc machine has ports of its own within the window.
constexpr uint64_t kPcFirstFreePort = 0xC000;

constexpr uint8_t kAcpiPrefetchable = 0x06;

constexpr struct [[gnu::packed]] {
    ACPI_HID_DEVICE_PATH Node = {DpHeaderOf<ACPI_HID_DEVICE_PATH>(), PnpId(kPnpPciRoot), 0};
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
} kRootBridgePath;

constinit TOPOLOGY gTopology = {};
constinit uint8_t gResources[(kWindowKinds + 1) * sizeof(DESCRIPTOR) + sizeof(kEndOfResources)] =
    {};

template <typename SELF, const REGION& Region>
constexpr EFI_IO_ACCESS<SELF> kAccessTo = {
    .Read = [](SELF*, EFI_IO_WIDTH width, uint64_t address, size_t count,
               void* buffer) { return Region.Read(width, address, count, buffer); },
    .Write = [](SELF*, EFI_IO_WIDTH width, uint64_t address, size_t count,
                const void* buffer) { return Region.Write(width, address, count, buffer); },
};

struct CONFIG_ADDRESS {
    uint8_t Register;
    uint8_t Function;
    uint8_t Device;
    uint8_t Bus;
    uint32_t ExtendedRegister; // counts instead of Register unless it is 0
};

template <auto Transfer, typename BUFFER>
EFI_STATUS AccessConfig(ROOT_BRIDGE_IO*, EFI_IO_WIDTH width, uint64_t packed, size_t count,
                        BUFFER* buffer)
{
    const auto address = std::bit_cast<CONFIG_ADDRESS>(packed);
    TRY(Require(address.Device < kDevicesPerBus && address.Function < kFunctionsPerDevice,
                EFI_INVALID_PARAMETER));
    const REGION config = ConfigSpaceOf({address.Bus, address.Device, address.Function});
    return (config.*
            Transfer)(width, address.ExtendedRegister ? address.ExtendedRegister : address.Register,
                      count, buffer);
}

EFI_STATUS Configuration(ROOT_BRIDGE_IO*, const void** resources)
{
    TRY(Require(resources != nullptr, EFI_INVALID_PARAMETER));
    *resources = gResources;
    return EFI_SUCCESS;
}

constinit ROOT_BRIDGE_IO gRootBridgeIo = {
    .PollMem = Unsupported,
    .PollIo = Unsupported,
    .Mem = kAccessTo<ROOT_BRIDGE_IO, gAllMemory>,
    .Io = kAccessTo<ROOT_BRIDGE_IO, gAllPorts>,
    .Pci = {AccessConfig<&REGION::Read>, AccessConfig<&REGION::Write>},
    .CopyMem = Unsupported,
    .Map = Unsupported,
    .Unmap = Unsupported,
    .AllocateBuffer = Unsupported,
    .FreeBuffer = Unsupported,
    .Flush = Unsupported,
    .GetAttributes = Unsupported,
    .SetAttributes = Unsupported,
    .Configuration = Configuration,
};

constinit EFI_CPU_IO2_PROTOCOL gCpuIo = {
    .Mem = kAccessTo<EFI_CPU_IO2_PROTOCOL, gAllMemory>,
    .Io = kAccessTo<EFI_CPU_IO2_PROTOCOL, gAllPorts>,
};

Windows ReadRootWindows(bool isPc)
{
    Windows windows = {{
        {kIo, PcdRead64(kPcdPciIoBase), PcdRead64(kPcdPciIoSize)},
        {kMemory32, PcdRead64(kPcdPciMmio32Base), PcdRead64(kPcdPciMmio32Size)},
        {kMemory64, PcdRead64(kPcdPciMmio64Base), PcdRead64(kPcdPciMmio64Size)},
    }};
    RESOURCE& ports = windows[kIo];
    if (isPc && ports.Base < kPcFirstFreePort && ports.Base + ports.Size > kPcFirstFreePort) {
        ports.Size -= kPcFirstFreePort - ports.Base;
        ports.Base = kPcFirstFreePort;
    }
    return windows;
}

DESCRIPTOR DescribeRange(uint8_t type, uint64_t base, uint64_t size)
{
    return {
        .Desc = ACPI_ADDRESS_SPACE_DESCRIPTOR,
        .Len = sizeof(DESCRIPTOR) - offsetof(DESCRIPTOR, ResType),
        .ResType = type,
        .AddrRangeMin = base,
        .AddrRangeMax = base + size - 1,
        .AddrLen = size,
    };
}

void DescribeRootResources()
{
    ByteWriter writer(gResources);
    for (const RESOURCE& window : gTopology.RootWindows) {
        if (window.Size > 0)
            writer.Write(Describe(window));
    }
    writer.Write(DescribeRange(ACPI_ADDRESS_SPACE_TYPE_BUS, 0, gTopology.LastBus + 1))
        .Write(kEndOfResources);
}

} // namespace

DESCRIPTOR Describe(const RESOURCE& resource)
{
    if (resource.Kind == kIo)
        return DescribeRange(ACPI_ADDRESS_SPACE_TYPE_IO, resource.Base, resource.Size);
    DESCRIPTOR descriptor =
        DescribeRange(ACPI_ADDRESS_SPACE_TYPE_MEM, resource.Base, resource.Size);
    descriptor.AddrSpaceGranularity =
        resource.Kind == kMemory64 || (resource.BarFlags & kBarIs64Bit) ? 64 : 32;
    descriptor.SpecificFlag = resource.BarFlags & kBarIsPrefetchable ? kAcpiPrefetchable : 0;
    return descriptor;
}

const TOPOLOGY* TopologyBelow(const ROOT_BRIDGE_IO& rootBridge)
{
    return &rootBridge == &gRootBridgeIo ? &gTopology : nullptr;
}

EFI_STATUS InstallRootBridge()
{
    gTopology.RootWindows = ReadRootWindows(!DetectMappedConfigSpace());
    TRY(Enumerate(gTopology));
    DescribeRootResources();

    TRY(InstallProtocols(gImageHandle, {&gCpuIo}));
    gRootBridgeIo.ParentHandle = gImageHandle;
    EFI_HANDLE handle = nullptr;
    const EFI_STATUS status =
        InstallProtocols(handle, {&kRootBridgePath.Node.Header, &gRootBridgeIo});
    if (IsError(status))
        UninstallProtocols(gImageHandle, {&gCpuIo});
    return status;
}

} // namespace standin::pci
