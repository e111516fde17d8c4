// mm: shows or changes one unit of memory, of a device window, of the ports or of PCI space.
#include <bit>

#include "base/address_space.h"
#include "base/dxe/protocol.h"
#include "base/format.h"
#include "base/io.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/root_bridge.h"
#include "shell/support/number_text.h"
#include "shell/support/prompt.h"

namespace shell::debug1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {
    {u"-mmio"}, {u"-mem"}, {u"-io"}, {u"-pci"}, {u"-pcie"}, {u"-n"}, {u"-w", OptionKindValue},
};

constexpr uint64_t kLastPort = 0xFFFF;

enum MM_ACCESS_TYPE { MmAccessMem, MmAccessMmio, MmAccessIo, MmAccessPci, MmAccessPcie };

struct ADDRESS_SPACE {
    MM_ACCESS_TYPE Type;
    const char16_t* Flag;
    Msg Name;
    uint8_t ResourceType; // by which a root bridge claims an address
    uint8_t RegisterBits; // of a PCI address

    bool IsPci() const { return RegisterBits != 0; }
};

constexpr ADDRESS_SPACE kSpaces[] = {
    {MmAccessMem, u"-mem", Msg::SpaceMem},
    {MmAccessMmio, u"-mmio", Msg::SpaceMmio, ACPI_ADDRESS_SPACE_TYPE_MEM},
    {MmAccessIo, u"-io", Msg::SpaceIo, ACPI_ADDRESS_SPACE_TYPE_IO},
    {MmAccessPci, u"-pci", Msg::SpacePci, ACPI_ADDRESS_SPACE_TYPE_BUS, 8},
    {MmAccessPcie, u"-pcie", Msg::SpacePcie, ACPI_ADDRESS_SPACE_TYPE_BUS, 12},
};

// The address and width that the command works on.
struct UNIT {
    const ADDRESS_SPACE& Space;
    uint64_t Address;
    size_t Size;
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* Bridge; // that claims the address, if any

    bool Holds(uint64_t value) const { return value == BitField(value, 0, 8 * Size); }
};

struct PCI_LOCATION {
    uint16_t Segment;
    uint8_t Bus;
    uint8_t Device;
    uint8_t Function;
    uint32_t Register;
};

PCI_LOCATION DecodePciAddress(const UNIT& unit)
{
    const uint64_t device = unit.Address >> unit.Space.RegisterBits;
    return {
        .Segment = static_cast<uint16_t>(device >> 24),
        .Bus = static_cast<uint8_t>(device >> 16),
        .Device = static_cast<uint8_t>(device >> 8),
        .Function = static_cast<uint8_t>(device),
        .Register = static_cast<uint32_t>(BitField(unit.Address, 0, unit.Space.RegisterBits)),
    };
}

bool Claims(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL& bridge, const UNIT& unit)
{
    const PCI_LOCATION pci = DecodePciAddress(unit);
    if (unit.Space.IsPci() && bridge.SegmentNumber != pci.Segment)
        return false;
    const void* resources = nullptr;
    if (IsError(bridge.Configuration(&bridge, &resources)) || !resources)
        return false;

    const uint64_t wanted = unit.Space.IsPci() ? pci.Bus : unit.Address;
    return ResourcesInclude(resources, unit.Space.ResourceType, wanted);
}

// Complains of an address that does not exist in its space, naming it as `named`.
EFI_STATUS FindRootBridgeForAddress(const Call& call, UNIT& unit, WideView named)
{
    const bool exists = unit.Space.Type == MmAccessIo ? unit.Address <= kLastPort
                                                      : IsReachableRange(unit.Address, unit.Size);
    if (!unit.Space.IsPci() && !exists)
        return call.InvalidArgument(named);
    if (unit.Space.Type == MmAccessMem)
        return EFI_SUCCESS;

    unit.Bridge = nullptr;
    const PoolArray<EFI_HANDLE> handles = HandlesWith(gPciRootBridgeIoProtocolGuid);
    for (EFI_HANDLE handle : handles) {
        auto* bridge = ProtocolOn<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL>(handle);
        if (!unit.Bridge && bridge && Claims(*bridge, unit))
            unit.Bridge = bridge;
    }
    if (!unit.Space.IsPci())
        return EFI_SUCCESS;
    if (handles.IsEmpty())
        return call.Fail(EFI_NOT_FOUND, Msg::NoRootBridge);
    const PCI_LOCATION pci = DecodePciAddress(unit);
    if (!unit.Bridge || pci.Device > kLastDevice || pci.Function > kLastFunction)
        return call.Refuse(Msg::BadPciAddress, unit.Address);
    return EFI_SUCCESS;
}

enum class DIRECTION { Read, Write };

// Device memory and ports without any protocol.
bool AccessDirectly(const UNIT& unit, DIRECTION direction, uint64_t& value)
{
    const bool port = unit.Space.Type == MmAccessIo;
    if (port && unit.Size == sizeof(uint64_t))
        return false;
    if (direction == DIRECTION::Read)
        value = (port ? PortRead : MmioLoad)(unit.Address, unit.Size);
    else
        (port ? PortWrite : MmioStore)(unit.Address, unit.Size, value);
    return true;
}

bool ReadWriteAddressSpace(const UNIT& unit, DIRECTION direction, uint64_t& value)
{
    const bool reading = direction == DIRECTION::Read;
    if (unit.Space.Type == MmAccessMem) {
        void* memory = PointerTo(unit.Address);
        MoveBytes(reading ? &value : memory, reading ? memory : &value, unit.Size);
        return true;
    }

    const auto through = [&](auto* protocol, const auto& access, uint64_t address) {
        const auto width = static_cast<EFI_IO_WIDTH>(std::countr_zero(unit.Size));
        return !IsError(reading ? access.Read(protocol, width, address, 1, &value)
                                : access.Write(protocol, width, address, 1, &value));
    };
    if (unit.Space.IsPci()) {
        const PCI_LOCATION pci = DecodePciAddress(unit);
        return through(unit.Bridge, unit.Bridge->Pci,
                       EfiPciAddress(pci.Bus, pci.Device, pci.Function, pci.Register));
    }
    const auto servedBy = [&](auto* protocol) {
        return protocol &&
               through(protocol, unit.Space.Type == MmAccessIo ? protocol->Io : protocol->Mem,
                       unit.Address);
    };
    return servedBy(unit.Bridge) || servedBy(LocateProtocolOrNull<EFI_CPU_IO2_PROTOCOL>()) ||
           AccessDirectly(unit, direction, value);
}

EFI_STATUS Store(const Call& call, const UNIT& unit, uint64_t value)
{
    if (!ReadWriteAddressSpace(unit, DIRECTION::Write, value))
        return call.Fail(EFI_DEVICE_ERROR, Msg::AccessFailed);
    return EFI_SUCCESS;
}

EFI_STATUS Show(const Call& call, const UNIT& unit)
{
    uint64_t value = 0;
    if (!ReadWriteAddressSpace(unit, DIRECTION::Read, value))
        return call.Fail(EFI_DEVICE_ERROR, Msg::AccessFailed);
    if (!gShellProtocol->BatchIsActive()) {
        Print(unit.Space.Name);
        Print(Msg::UnitAddress, unit.Address);
    }
    Print(Msg::UnitValue, 2 * unit.Size, value);
    return EFI_SUCCESS;
}

EFI_STATUS Walk(const Call& call, UNIT unit)
{
    for (;;) {
        TRY(Show(call, unit));
        const WideString line = TRY(PromptFreeText(u" > "));
        const WideView answer =
            line.View().substr(std::min(line.View().find_first_not_of(u' '), line.Length()));
        if (answer.find_first_of(u"qQ.") == 0)
            return Print(u"\r\n");
        if (!answer.empty()) {
            const auto value = ConvertNumberText(answer, {.Hex = true, .StopAtSpace = true});
            if (!value || !unit.Holds(*value)) {
                call.Report(Msg::BadInput);
                continue;
            }
            TRY(Store(call, unit, *value));
        }
        Print(u"\r\n");
        unit.Address += unit.Size;
        const WideString reached = TRY(Allocated(Format(u"%lX", unit.Address)));
        TRY(FindRootBridgeForAddress(call, unit, reached));
    }
}

Result<UNIT> ChosenUnit(const Call& call)
{
    const char16_t* width = TRY(call.CheckedFlagValue(u"-w"));
    const ADDRESS_SPACE* space = nullptr;
    for (const ADDRESS_SPACE& candidate : kSpaces) {
        if (call.FlagPresent(candidate.Flag) && std::exchange(space, &candidate))
            return call.TooManyArguments();
    }
    const uint64_t size = width ? NumberFromText(width) : 1;
    if (!std::has_single_bit(size) || size > sizeof(uint64_t))
        return call.Refuse(Msg::BadValue, width, u"-w");
    const uint64_t address = TRY(HexOperand(call, 0, 0));
    if (!IsAligned(address, size))
        return call.Refuse(Msg::NotAligned, address);
    return UNIT{space ? *space : kSpaces[MmAccessMem], address, size};
}

EFI_STATUS Mm(const Call& call)
{
    UNIT unit = TRY(ChosenUnit(call));
    TRY(FindRootBridgeForAddress(call, unit, call.Operand(0)));
    if (call.Operand(1)) {
        const uint64_t value = TRY(HexOperand(call, 1, 0));
        return unit.Holds(value) ? Store(call, unit, value) : call.InvalidArgument(call.Operand(1));
    }
    if (!gShellProtocol->BatchIsActive() && !call.FlagPresent(u"-n"))
        return Walk(call, unit);
    TRY(Show(call, unit));
    return Print(u"\r\n");
}

} // namespace

const COMMAND kMm = {
    .Name = u"mm",
    .Help = Msg::MmHelp,
    .Options = kOptions,
    .FewestOperands = 1,
    .MostOperands = 2,
    .Run = Mm,
};

} // namespace shell::debug1
