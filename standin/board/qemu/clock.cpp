// Time: the ACPI timer tells it, and the local APIC's timer rings the alarm.
#include "standin/board/qemu/clock.h"

#include <algorithm>

#include "base/dxe/event.h"
#include "base/io.h"
#include "base/machine.h"
#include "pei/lib/local_apic.h"
#include "pei/lib/power_management.h"
#include "standin/core/board.h"
#include "standin/core/events.h"

namespace standin::board {
namespace {

using pei::kPmTimerHertz, pei::kPmTimerMask, pei::kPmTimerOffset;

// The ACPI timer wraps after 4.7 s, and must be read in between.
constexpr uint64_t kLongestAlarm = kTimerSecond;

using enum pei::APIC_REGISTER;

constexpr uint64_t kApicTicksPerUnit = 100; // QEMU runs it at 1 GHz

constexpr uint16_t kPicMaskPorts[] = {0x21, 0xA1};

constinit uint16_t gPmTimerPort = 0;
constinit uint32_t gLastReading = 0;
constinit uint64_t gTicks = 0;
constinit volatile bool gRang = false;

// The stand-in leaves the local APIC where it starts.
void ApicWrite(pei::APIC_REGISTER offset, uint32_t value)
{
    MmioStore32(pei::kDefaultApicBase + static_cast<uint32_t>(offset), value);
}

} // namespace

void StartClock()
{
    const bool q35 = pei::ReadHostBridgeId() == pei::kQ35HostBridge;
    gPmTimerPort =
        (q35 ? pei::kQ35PowerManagement : pei::kPcPowerManagement).IoBase + kPmTimerOffset;

    for (const uint16_t port : kPicMaskPorts)
        PortWrite8(port, UINT8_MAX);
    ApicWrite(SpuriousVector, pei::kApicSoftwareEnable | kSpuriousVector);
    ApicWrite(TimerDivide, pei::kTimerUndivided);
    ApicWrite(TimerLvt, kAlarmVector);
    SetAlarm(UINT64_MAX);
    ExchangeInterruptFlag(true);
}

void StopClock()
{
    // An alarm that has rung must still be taken here, or it would reach the operating system.
    ApicWrite(TimerLvt, pei::kLvtMasked | kAlarmVector);
    ApicWrite(TimerInitialCount, 0);
    ExchangeInterruptFlag(true);
    ExchangeInterruptFlag(false);
}

uint64_t Now()
{
    const InterruptsDisabled undisturbed;
    const uint32_t reading = PortRead32(gPmTimerPort);
    gTicks += (reading - std::exchange(gLastReading, reading)) & kPmTimerMask;
    return gTicks / kPmTimerHertz * kTimerSecond +
           gTicks % kPmTimerHertz * kTimerSecond / kPmTimerHertz;
}

void SetAlarm(uint64_t when)
{
    const uint64_t delay = std::min(when - std::min(when, Now()), kLongestAlarm);
    ApicWrite(TimerInitialCount, (delay + kTimerMicrosecond) * kApicTicksPerUnit);
}

void Poll() {}

void Relax() {}

void Idle()
{
    const InterruptsDisabled undisturbed;
    if (!gRang)
        asm volatile("sti; hlt; cli" : : : "memory");
    gRang = false;
}

extern "C" void OnAlarmInterrupt()
{
    ApicWrite(EndOfInterrupt, 0);
    gRang = true;
    core::OnAlarm([] { ExchangeInterruptFlag(true); });
    ExchangeInterruptFlag(false);
}

} // namespace standin::board
