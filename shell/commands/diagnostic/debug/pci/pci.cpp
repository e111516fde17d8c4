// pci: lists the PCI functions, or shows one's configuration space.
#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/pci/config_space.h"
#include "shell/commands/diagnostic/debug/root_bridge.h"
#include "shell/support/hex_dump.h"
#include "shell/support/number_text.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-s", OptionKindValue}, {u"-i"}, {u"-ec", OptionKindValue}};

constexpr uint16_t kNoVendor = 0xFFFF;

struct ROOT_BRIDGE {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* Io;
    const void* Descriptors; // null if it serves every bus

    bool Serves(size_t bus) const
    {
        return !Descriptors || ResourcesInclude(Descriptors, ACPI_ADDRESS_SPACE_TYPE_BUS, bus);
    }
};

struct PCI_FUNCTION {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* Io;
    uint8_t Bus, Device, Function;

    // In accesses of UNIT's width.
    template <typename UNIT>
    EFI_STATUS Read(size_t offset, MutableBytes buffer) const
    {
        const auto width = static_cast<EFI_IO_WIDTH>(std::countr_zero(sizeof(UNIT)));
        return Io->Pci.Read(Io, width, EfiPciAddress(Bus, Device, Function, offset),
                            buffer.size() / sizeof(UNIT), buffer.data());
    }
};

Result<ROOT_BRIDGE> GetRootBridgeDescriptors(EFI_HANDLE handle)
{
    auto* io = TRY(Require(ProtocolOn<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>(handle), EFI_NOT_FOUND));
    const void* descriptors = nullptr;
    const EFI_STATUS status = io->Configuration(io, &descriptors);
    if (status == EFI_UNSUPPORTED)
        return ROOT_BRIDGE{io, nullptr};
    TRY(status);
    return ROOT_BRIDGE{io, descriptors};
}

Result<ROOT_BRIDGE> FindRootBridgeForBus(std::span<const EFI_HANDLE> handles, uint64_t segment,
                                         uint8_t bus)
{
    for (EFI_HANDLE handle : handles) {
        const ROOT_BRIDGE bridge = TRY(GetRootBridgeDescriptors(handle));
        if (bridge.Io->SegmentNumber == segment && bridge.Serves(bus))
            return bridge;
    }
    return EFI_NOT_FOUND;
}

void ListDevice(PCI_FUNCTION it, bool& titled)
{
    for (; it.Function <= kLastFunction; it.Function++) {
        PCI_COMMON_HEADER header = {.VendorId = kNoVendor};
        it.Read<uint16_t>(0, MutableBytesOf(header.VendorId));
        if (header.VendorId != kNoVendor) {
            if (!std::exchange(titled, true))
                Print(Msg::PciListTitle);
            it.Read<uint32_t>(0, MutableBytesOf(header));
            Print(Msg::PciListAddress, it.Io->SegmentNumber, it.Bus, it.Device, it.Function);
            PrintClassNames(header, false);
            Print(Msg::PciListIds, header.VendorId, header.DeviceId, header.ProgrammingInterface);
        }
        if (it.Function == 0 && !(header.HeaderType & PCI_COMMON_HEADER::kMultiFunction))
            return;
    }
}

EFI_STATUS ListFunctions(const Call& call, std::span<const EFI_HANDLE> handles)
{
    bool titled = false;
    for (EFI_HANDLE handle : handles) {
        const Result<ROOT_BRIDGE> bridge = GetRootBridgeDescriptors(handle);
        if (!bridge)
            return call.Fail(EFI_NOT_FOUND, Msg::PciBadRootBridge);
        for (size_t bus = 0; bus <= kLastBus; bus++) {
            for (uint8_t device = 0; device <= kLastDevice && bridge->Serves(bus); device++) {
                TRY(UnlessBroken(EFI_SUCCESS));
                ListDevice({bridge->Io, static_cast<uint8_t>(bus), device}, titled);
            }
        }
    }
    return EFI_SUCCESS;
}

// `absent` for no text.
Result<uint64_t> HexArgument(const Call& call, const char16_t* text, uint64_t highest,
                             uint64_t absent = 0)
{
    if (!text)
        return absent;
    const Result<uint64_t> value = ConvertNumberText(text, {.Hex = true, .StopAtSpace = true});
    if (!value)
        return call.Refuse(Msg::NotHexadecimal, text);
    if (*value > highest)
        return call.InvalidArgument(text);
    return *value;
}

// The whole 4 KiB of a PCI Express function, or nothing when it cannot be had.
PoolArray<uint8_t> ReadExtendedSpace(const PCI_FUNCTION& it, Bytes basic)
{
    auto space = PoolArray<uint8_t>::Allocate(kPcieSpaceSize);
    if (!space)
        return {};
    CopyBytes(space.Span(), basic);
    if (IsError(it.Read<uint32_t>(kPciSpaceSize, space.Span().subspan(kPciSpaceSize))))
        return {};
    return space;
}

EFI_STATUS ShowFunction(const Call& call, const PCI_FUNCTION& it, uint16_t wantedId)
{
    std::array<uint8_t, kPciSpaceSize> basic;
    if (IsError(it.Read<uint8_t>(0, basic)))
        return call.Fail(EFI_ACCESS_DENIED, Msg::PciUnreadable);

    const uint32_t segment = it.Io->SegmentNumber;
    Print(Msg::PciFunctionTitle, segment, it.Bus, it.Device, it.Function, segment, it.Bus,
          it.Device, it.Function);
    HexDumpToConsole(2, 0, Bytes(basic).first(kPciHeaderSize));
    Print(u"\r\n");
    HexDumpToConsole(2, kPciHeaderSize, Bytes(basic).subspan(kPciHeaderSize));

    const size_t express = FindPciCapability(basic, kPcieCapabilityId);
    const PoolArray<uint8_t> space = express ? ReadExtendedSpace(it, basic) : PoolArray<uint8_t>();
    const bool isExtended = bool(space);
    if (isExtended && !CommandWasBroken()) {
        Print(Msg::PciExtendedDumpTitle);
        HexDumpToConsole(2, kPciSpaceSize, space.Span().subspan(kPciSpaceSize));
    }

    if (call.FlagPresent(u"-i")) {
        ExplainPciHeader(*ReadAt<PCI_COMMON_HEADER>(Bytes(basic)));
        if (isExtended && !CommandWasBroken()) {
            const Bytes capability = space.Span().subspan(express, kPciSpaceSize - express);
            ExplainPcieCapability(capability);
            ExplainExtendedCapabilities(space.Span(), capability, wantedId);
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS Pci(const Call& call)
{
    if (call.Operand(0))
        TRY(call.ExpectOperands(2, 3));
    const char16_t* idText = TRY(call.CheckedFlagValue(u"-ec"));
    const char16_t* segmentText = TRY(call.CheckedFlagValue(u"-s"));

    const Result<PoolArray<EFI_HANDLE>> handles = LocateHandles(gPciRootBridgeIoProtocolGuid);
    if (handles.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!handles)
        return call.Fail(EFI_NOT_FOUND, Msg::NoRootBridge);
    if (!call.Operand(0))
        return ListFunctions(call, handles->Span());

    const uint64_t segment = TRY(HexArgument(call, segmentText, UINT64_MAX));
    const uint8_t bus = TRY(HexArgument(call, call.Operand(0), kLastBus));
    const uint8_t device = TRY(HexArgument(call, call.Operand(1), kLastDevice));
    const uint8_t function = TRY(HexArgument(call, call.Operand(2), kLastFunction));
    const uint16_t wantedId = TRY(HexArgument(call, idText, UINT16_MAX, kAllCapabilities));
    const Result<ROOT_BRIDGE> bridge = FindRootBridgeForBus(handles->Span(), segment, bus);
    if (!bridge)
        return call.Fail(EFI_NOT_FOUND, Msg::PciNoSuchBus, segment, bus);
    return ShowFunction(call, {bridge->Io, bus, device, function}, wantedId);
}

} // namespace

const COMMAND kPci = {
    .Name = u"pci",
    .Help = Msg::PciHelp,
    .Options = kOptions,
    .Run = Pci,
};

} // namespace shell::debug1
