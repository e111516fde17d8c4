#include "pei/foundation/pm_timer.h"

#include "base/io.h"

namespace pei {
namespace {

constexpr uint16_t kPmTimerOffset = 8;
constexpr uint32_t kPmTimerMask = 0xFFFFFF;
constexpr uint64_t kTicksPerSecond = 3'579'545;
constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;

// Where a chipset keeps its power-management base, as values for the configuration address port.
struct PM_FUNCTION {
    uint32_t BaseRegister;
    uint16_t BaseMask;
    uint32_t EnableRegister;
    uint8_t EnableBit;
};

constexpr uint32_t kHostBridgeIdRegister = 0x80000000;
constexpr uint16_t kQ35HostBridge = 0x29C0;
constexpr PM_FUNCTION kIch9 = {0x8000F840, 0xFF80, 0x8000F844, 0x80};
constexpr PM_FUNCTION kPiix4 = {0x80000B40, 0xFFC0, 0x80000B80, 0x01};

uint32_t ReadConfiguration(uint32_t address)
{
    constexpr uint16_t kAddressPort = 0xCF8;
    constexpr uint16_t kDataPort = 0xCFC;
    PortWrite32(kAddressPort, address);
    return PortRead32(kDataPort);
}

std::optional<uint16_t> EnabledPmBase()
{
    const bool isQ35 = ReadConfiguration(kHostBridgeIdRegister) >> 16 == kQ35HostBridge;
    const PM_FUNCTION& function = isQ35 ? kIch9 : kPiix4;
    const uint32_t base = ReadConfiguration(function.BaseRegister);
    if (base == UINT32_MAX ||
        (ReadConfiguration(function.EnableRegister) & function.EnableBit) == 0)
        return std::nullopt;
    return base & function.BaseMask;
}

// The base is looked up each time, because a PEIM may set it at any time.
std::optional<uint32_t> PmTimerTicks()
{
    const std::optional<uint16_t> base = EnabledPmBase();
    return base ? std::optional(PortRead32(*base + kPmTimerOffset)) : std::nullopt;
}

} // namespace

uint64_t PmTimerClock::Microseconds()
{
    // While there is no timer, looking for it stands in: that takes longer than a tick.
    const std::optional<uint32_t> reading = PmTimerTicks();
    ticks_ += reading && lastReading_ ? (*reading - *lastReading_) & kPmTimerMask : 1;
    lastReading_ = reading;
    return ticks_ * kMicrosecondsPerSecond / kTicksPerSecond;
}

} // namespace pei
