#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/debug/pci/config_space.h"

namespace shell::debug1 {
namespace {

constexpr uint16_t kStatusHasCapabilities = 1 << 4;
constexpr uint8_t kBistCapable = 0x80;
constexpr uint8_t kBistResult = 0x0F;
constexpr size_t kMostCapabilities = 48;

// By the header's layout.
constexpr uint8_t kFirstCapabilityPointers[] = {0x34, 0x34, 0x14};
constexpr Msg kLayouts[] = {Msg::PciDevice, Msg::PciBridge, Msg::PciCardBus, Msg::PciReservedType};

struct FLAG {
    uint8_t Bit;
    Msg Text;
};

constexpr FLAG kCommandFlags[] = {
    {0, Msg::PciIoSpace},        {1, Msg::PciMemorySpace},     {2, Msg::PciBusMaster},
    {3, Msg::PciSpecialCycles},  {4, Msg::PciWriteInvalidate}, {5, Msg::PciPaletteSnoop},
    {6, Msg::PciParityResponse}, {7, Msg::PciStepping},        {8, Msg::PciSerr},
    {9, Msg::PciBackToBack},
};
constexpr FLAG kLowStatusFlags[] = {
    {4, Msg::PciCapabilityList},
    {5, Msg::Pci66Mhz},
    {7, Msg::PciBackToBackCapable},
    {8, Msg::PciMasterParityError},
};
constexpr uint8_t kDevselShift = 9;
constexpr Msg kDevselTimings[] = {Msg::PciDevselFast, Msg::PciDevselMedium, Msg::PciDevselSlow,
                                  Msg::PciDevselReserved};
constexpr FLAG kHighStatusFlags[] = {
    {11, Msg::PciSignaledTargetAbort}, {12, Msg::PciReceivedTargetAbort},
    {13, Msg::PciReceivedMasterAbort}, {14, Msg::PciSignaledSystemError},
    {15, Msg::PciDetectedParityError},
};

void PrintFlags(uint16_t value, std::span<const FLAG> flags)
{
    for (const FLAG& flag : flags)
        Print(flag.Text, value >> flag.Bit & 1);
}

void ExplainPciCommand(uint16_t command)
{
    Print(Msg::PciCommand, offsetof(PCI_COMMON_HEADER, Command), command);
    PrintFlags(command, kCommandFlags);
}

void ExplainPciStatus(uint16_t status)
{
    Print(Msg::PciStatus, offsetof(PCI_COMMON_HEADER, Status), status);
    PrintFlags(status, kLowStatusFlags);
    Print(Msg::PciDevsel);
    Print(kDevselTimings[(status >> kDevselShift) % std::size(kDevselTimings)]);
    PrintFlags(status, kHighStatusFlags);
}

} // namespace

size_t FindPciCapability(Bytes space, uint8_t id)
{
    const auto header = ReadAt<PCI_COMMON_HEADER>(space);
    if (!header || !(header->Status & kStatusHasCapabilities) ||
        header->Layout() >= std::size(kFirstCapabilityPointers))
        return 0;

    size_t pointer = kFirstCapabilityPointers[header->Layout()];
    for (size_t step = 0; step < kMostCapabilities; step++) {
        const size_t offset = ReadAt<uint8_t>(space, pointer).value_or(0);
        if (offset < kPciHeaderSize || !IsAligned(offset, sizeof(uint32_t)))
            break;
        if (ReadAt<uint8_t>(space, offset) == id)
            return offset;
        pointer = offset + 1;
    }
    return 0;
}

void ExplainPciHeader(const PCI_COMMON_HEADER& header)
{
    using HEADER = PCI_COMMON_HEADER;
    Print(u"\r\n");
    Print(Msg::PciIds, offsetof(HEADER, VendorId), header.VendorId, offsetof(HEADER, DeviceId),
          header.DeviceId);
    ExplainPciCommand(header.Command);
    ExplainPciStatus(header.Status);
    Print(u"\r\n");

    Print(Msg::PciRevision, offsetof(HEADER, RevisionId), header.RevisionId);
    Print(Msg::PciBist, offsetof(HEADER, Bist));
    Print(header.Bist & kBistCapable ? Msg::PciBistCapable : Msg::PciBistIncapable,
          header.Bist & kBistResult);
    Print(Msg::PciCacheLine, offsetof(HEADER, CacheLineSize), header.CacheLineSize);
    Print(Msg::PciLatency, offsetof(HEADER, LatencyTimer), header.LatencyTimer);

    Print(Msg::PciHeaderType, offsetof(HEADER, HeaderType), header.HeaderType);
    Print(header.HeaderType & HEADER::kMultiFunction ? Msg::PciMultiFunction
                                                     : Msg::PciSingleFunction);
    Print(kLayouts[std::min<size_t>(header.Layout(), std::size(kLayouts) - 1)]);
    Print(Msg::PciClass);
    PrintClassNames(header, true);
    Print(u"\r\n");
}

} // namespace shell::debug1
