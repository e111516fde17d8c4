#include "pei/foundation/pm_timer.h"

#include "base/io.h"
#include "pei/lib/power_management.h"

namespace pei {
namespace {

constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;

// The base is looked up each time, because a PEIM may set it at any time.
std::optional<uint32_t> PmTimerTicks()
{
    const POWER_MANAGEMENT& block =
        ReadHostBridgeId() == kQ35HostBridge ? kQ35PowerManagement : kPcPowerManagement;
    const uint16_t base = PciConfigRead16(block.Function + kPmBaseRegister);
    if (base == UINT16_MAX || !block.IsEnabled())
        return std::nullopt;
    const uint16_t movableBits = ~block.KeptBaseBits;
    return PortRead32((base & movableBits) + kPmTimerOffset);
}

} // namespace

uint64_t PmTimerClock::Microseconds()
{
    // While there is no timer, looking for it stands in: that takes longer than a tick.
    const std::optional<uint32_t> reading = PmTimerTicks();
    ticks_ += reading && lastReading_ ? (*reading - *lastReading_) & kPmTimerMask : 1;
    lastReading_ = reading;
    return ticks_ * kMicrosecondsPerSecond / kPmTimerHertz;
}

} // namespace pei
