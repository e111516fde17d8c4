// Time: the processor's time-stamp counter tells it, and the local APIC's timer rings the alarm.
// The counter's rate is measured against the ACPI timer once. Reading the ACPI timer is an access
// to a port, which QEMU serves under the lock that its network and disks need too, and TCP reads
// the time for each run of segments that it receives.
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

// Well within the 4.3 s that the APIC timer's count holds.
constexpr uint64_t kLongestAlarm = kTimerSecond;

// Long enough that the rate is right to a few parts in ten thousand.
constexpr uint32_t kMeasuredPmTicks = kPmTimerHertz / 500;

using enum pei::APIC_REGISTER;

constexpr uint64_t kApicTicksPerUnit = 100; // QEMU runs it at 1 GHz

constexpr uint16_t kPicMaskPorts[] = {0x21, 0xA1};

constinit uint64_t gStartStamp = 0;
constinit uint64_t gStampHertz = 1;
constinit volatile bool gRang = false;

// The stand-in leaves the local APIC where it starts.
void ApicWrite(pei::APIC_REGISTER offset, uint32_t value)
{
    MmioStore32(pei::kDefaultApicBase + static_cast<uint32_t>(offset), value);
}

uint64_t ReadStamp()
{
    return __builtin_ia32_rdtsc();
}

void MeasureStampRate()
{
    const bool q35 = pei::ReadHostBridgeId() == pei::kQ35HostBridge;
    const uint16_t pmTimer =
        (q35 ? pei::kQ35PowerManagement : pei::kPcPowerManagement).IoBase + kPmTimerOffset;

    const InterruptsDisabled undisturbed;
    const uint32_t first = PortRead32(pmTimer);
    const uint64_t start = ReadStamp();
    uint32_t passed = 0;
    uint64_t end = 0;
    do {
        passed = (PortRead32(pmTimer) - first) & kPmTimerMask;
        end = ReadStamp();
    } while (passed < kMeasuredPmTicks);
    gStampHertz = std::max<uint64_t>((end - start) * kPmTimerHertz / passed, 1);
    gStartStamp = start;
}

} // namespace

void StartClock()
{
    MeasureStampRate();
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
    const uint64_t stamps = ReadStamp() - gStartStamp;
    return stamps / gStampHertz * kTimerSecond + stamps % gStampHertz * kTimerSecond / gStampHertz;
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
