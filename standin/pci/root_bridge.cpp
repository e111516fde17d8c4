#include "standin/pci/root_bridge.h"

#include "base/address_space.h"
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

constexpr uint64_t kVgaMemoryBase = 0xA0000;
constexpr uint64_t kVgaMemorySize = 128 * kKiB;
constexpr uint64_t kEndOf32BitSpace = 4 * kGiB;

constexpr struct [[gnu::packed]] {
    ACPI_HID_DEVICE_PATH Node = {DpHeaderOf<ACPI_HID_DEVICE_PATH>(), PnpId(kPnpPciRoot), 0};
    EFI_DEVICE_PATH_PROTOCOL End = kEndOfPath;
} kRootBridgePath;

constinit TOPOLOGY gTopology = {};
constinit uint8_t gResources[(kWindowKinds + 1) * sizeof(DESCRIPTOR) + sizeof(kEndOfResources)] =
    {};

// What the host bridge forwards to the bus, as regions of each space; set when it is installed.
constinit std::array<REGION, 3> gForwardedMemory = {};
constinit std::array<REGION, 1> gForwardedPorts = {};

// As far as the processor reaches; set when it is installed.
constinit REGION gProcessorMemory = {};

template <const REGION& Region>
constexpr EFI_IO_ACCESS<EFI_CPU_IO2_PROTOCOL> kProcessorAccessTo = {
    .Read = [](EFI_CPU_IO2_PROTOCOL*, EFI_IO_WIDTH width, uint64_t address, size_t count,
               void* buffer) { return Region.Read(width, address, count, buffer); },
    .Write = [](EFI_CPU_IO2_PROTOCOL*, EFI_IO_WIDTH width, uint64_t address, size_t count,
                const void* buffer) { return Region.Write(width, address, count, buffer); },
};

// Elsewhere lies memory, or nothing, or what the processor cannot reach, so a transfer must lie
// within one part of what is forwarded.
template <const auto& Forwarded, auto Transfer, typename BUFFER>
EFI_STATUS AccessForwarded(ROOT_BRIDGE_IO*, EFI_IO_WIDTH width, uint64_t address, size_t count,
                           BUFFER* buffer)
{
    for (const REGION& part : Forwarded) {
        if (address >= part.Base && part.Holds(width, address - part.Base, count))
            return (part.*Transfer)(width, address - part.Base, count, buffer);
    }
    return EFI_INVALID_PARAMETER;
}

template <const auto& Forwarded>
constexpr EFI_IO_ACCESS<ROOT_BRIDGE_IO> kForwardedAccessTo = {
    AccessForwarded<Forwarded, &REGION::Read>,
    AccessForwarded<Forwarded, &REGION::Write>,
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
    TRY(Require(address.Bus <= gTopology.LastBus && address.Device < kDevicesPerBus &&
                    address.Function < kFunctionsPerDevice,
                EFI_INVALID_PARAMETER));
    const REGION config = ConfigSpaceOf({address.Bus, address.Device, address.Function});
    const uint64_t offset = address.ExtendedRegister ? address.ExtendedRegister : address.Register;
    TRY(Require(config.Holds(width, offset, count), EFI_INVALID_PARAMETER));
    return (config.*Transfer)(width, offset, count, buffer);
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
    .Mem = kForwardedAccessTo<gForwardedMemory>,
    .Io = kForwardedAccessTo<gForwardedPorts>,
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
    .Mem = kProcessorAccessTo<gProcessorMemory>,
    .Io = kProcessorAccessTo<gAllPorts>,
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

// Besides its windows the bridge forwards legacy video memory, and the rest of the 32-bit space
// above its window, where the chipset's own registers and the flash lie.
void ChooseForwardedRanges(const Windows& windows)
{
    const RESOURCE& low = windows[kMemory32];
    const RESOURCE& high = windows[kMemory64];
    gForwardedMemory = {{
        {gAllMemory.Space, kVgaMemoryBase, kVgaMemorySize},
        {gAllMemory.Space, low.Base, low.Size > 0 ? kEndOf32BitSpace - low.Base : 0},
        {gAllMemory.Space, high.Base, high.Size},
    }};
    gForwardedPorts = {gAllPorts};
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
    ChooseForwardedRanges(gTopology.RootWindows);

    gProcessorMemory = {gAllMemory.Space, 0, ReachableAddressLimit()};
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
