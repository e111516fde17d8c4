// What drives a protocol that must work both in the background and while it is polled.
#pragma once

#include "base/dxe/event.h"
#include "base/dxe/tpl.h"

namespace standin::network {

// Wakes its owner at TPL_CALLBACK. A caller that polls at that priority keeps the waking from
// happening, so the owner asks HasRung in its Poll as well. It must stay where it was created.
class Alarm {
public:
    template <auto Method, typename OWNER>
    EFI_STATUS Create(OWNER& owner)
    {
        wake_ = TRY(Event::OnSignal(Calling<Method>(TPL_CALLBACK, owner)));
        timer_ = TRY(Event::Timer(Calling<&Alarm::Ring>(TPL_NOTIFY, *this)));
        return EFI_SUCCESS;
    }

    // For tokens whose completion is to wake the owner too.
    EFI_EVENT WakeEvent() const { return wake_.Get(); }

    void Set(uint32_t milliseconds)
    {
        // In this order, since on a busy host the time may be up before the call returns.
        rung_ = false;
        timer_.SignalAfter(milliseconds * kTimerMillisecond);
    }

    // True once for each ring.
    bool HasRung()
    {
        if (!rung_)
            return false;
        rung_ = false;
        return true;
    }

private:
    void Ring()
    {
        rung_ = true;
        wake_.Signal();
    }

    Event wake_;
    Event timer_;
    volatile bool rung_ = false;
};

// Lets the notifications run that `raised` holds off, so that a long wait stops no other's timers.
inline void Yield(const RaisedTpl& raised)
{
    gBootServices->RestoreTPL(raised.Previous());
    gBootServices->RaiseTPL(TPL_CALLBACK);
}

} // namespace standin::network
