// The clock of ping: a timer that asks for a tick each millisecond, and knows how long they are.
#pragma once

#include "base/dxe/event.h"
#include "base/dxe/tpl.h"

namespace shell::network1 {

class RoundTripClock {
public:
    // Times a few ticks against Stall, since the firmware's timer may be coarser.
    EFI_STATUS Start()
    {
        constexpr uint32_t kCalibrationTicks = 10;

        timer_ = TRY(Event::Timer(Calling<&RoundTripClock::Tick>(TPL_NOTIFY, *this)));
        const RaisedTpl raised(TPL_CALLBACK);
        TRY(timer_.SignalEvery(kTimerMillisecond));
        uint32_t milliseconds = 0;
        for (; ticks_ < kCalibrationTicks; milliseconds++)
            gBootServices->Stall(kStallMillisecond);
        tickPeriodMs_ = std::max<uint32_t>(milliseconds / ticks_, 1);
        ticks_ = 0;
        return EFI_SUCCESS;
    }

    uint32_t Ticks() const { return ticks_; }
    uint32_t TickPeriodMs() const { return tickPeriodMs_; }
    uint64_t MillisecondsSince(uint32_t ticks) const
    {
        return uint64_t{ticks_ - ticks} * tickPeriodMs_;
    }

private:
    void Tick() { ticks_ = ticks_ + 1; }

    volatile uint32_t ticks_ = 0;
    uint32_t tickPeriodMs_ = 1;
    Event timer_;
};

} // namespace shell::network1
