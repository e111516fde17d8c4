// Time: the ACPI timer tells it, and the local APIC's timer rings the alarm.
#include "standin/board/qemu/clock.h"

#include <algorithm>

#include "base/dxe/event.h"
#include "base/io.h"
#include "base/machine.h"
#include "pei/lib/power_management.h"
#include "standin/core/board.h"
#include "standin/core/events.h"

namespace standin::board {
namespace {

constexpr uint16_t kPmTimerOffset = 8;
constexpr uint64_t kPmTimerHertz = 3579545;
constexpr uint32_t kPmTimerMask = 0xFFFFFF;

// The ACPI timer wraps after 4.7 s, and must be read in between.
constexpr uint64_t kLongestAlarm = kTimerSecond;

constexpr uint64_t kApicBase = 0xFEE00000;
constexpr uint64_t kApicEndOfInterrupt = kApicBase + 0x0B0;
constexpr uint64_t kApicSpurious = kApicBase + 0x0F0;
constexpr uint64_t kApicTimerVector = kApicBase + 0x320;
constexpr uint64_t kApicInitialCount = kApicBase + 0x380;
constexpr uint64_t kApicDivider = kApicBase + 0x3E0;
constexpr uint32_t kApicEnabled = 1 << 8;
constexpr uint32_t kApicMasked = 1 << 16;
constexpr uint32_t kApicUndivided = 0xB;
constexpr uint64_t kApicTicksPerUnit = 100; // QEMU runs it at 1 GHz

constexpr uint16_t kPicMaskPorts[] = {0x21, 0xA1};

constinit uint16_t gPmTimerPort = 0;
constinit uint32_t gLastReading = 0;
constinit uint64_t gTicks = 0;
constinit volatile bool gRang = false;

} // namespace

void StartClock()
{
    const bool q35 = pei::ReadHostBridgeId() == pei::kQ35HostBridge;
    gPmTimerPort =
        (q35 ? pei::kQ35PowerManagement : pei::kPcPowerManagement).IoBase + kPmTimerOffset;

    for (const uint16_t port : kPicMaskPorts)
        PortWrite8(port, UINT8_MAX);
    MmioStore32(kApicSpurious, kApicEnabled | kSpuriousVector);
    MmioStore32(kApicDivider, kApicUndivided);
    MmioStore32(kApicTimerVector, kAlarmVector);
    SetAlarm(UINT64_MAX);
    ExchangeInterruptFlag(true);
}

void Stop()
{
    // An alarm that has rung must still be taken here, or it would reach the operating system.
    MmioStore32(kApicTimerVector, kApicMasked | kAlarmVector);
    MmioStore32(kApicInitialCount, 0);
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
    MmioStore32(kApicInitialCount, (delay + kTimerMicrosecond) * kApicTicksPerUnit);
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
    MmioStore32(kApicEndOfInterrupt, 0);
    gRang = true;
    core::OnAlarm([] { ExchangeInterruptFlag(true); });
    ExchangeInterruptFlag(false);
}

} // namespace standin::board
