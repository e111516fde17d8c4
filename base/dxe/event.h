// An owner of events and timers, and the event groups that mark the end of the boot.
#pragma once

#include "base/dxe/tables.h"

// Timers count units of 100 ns.
constexpr uint64_t kTimerMicrosecond = 10;
constexpr uint64_t kTimerMillisecond = 1000 * kTimerMicrosecond;
constexpr uint64_t kTimerSecond = 1000 * kTimerMillisecond;

// Stall counts microseconds.
constexpr uint64_t kStallMillisecond = 1000;
constexpr uint64_t kStallSecond = 1000 * kStallMillisecond;

// What a signalled event calls, and at which priority.
struct NOTIFICATION {
    EFI_TPL Tpl = TPL_CALLBACK;
    EFI_EVENT_NOTIFY Function = nullptr;
    void* Context = nullptr;
};

// Calling<&NIC::OnTick>(TPL_CALLBACK, *this)
template <auto Method, typename OBJECT>
NOTIFICATION Calling(EFI_TPL tpl, OBJECT& object)
{
    return {tpl, [](EFI_EVENT, void* context) { (static_cast<OBJECT*>(context)->*Method)(); },
            &object};
}

// Calling<OnReadyToBoot>(TPL_CALLBACK)
template <auto Function>
NOTIFICATION Calling(EFI_TPL tpl)
{
    return {tpl, [](EFI_EVENT, void*) { Function(); }};
}

// Closes its event, which also cancels the timer and any notification still queued.
class Event {
public:
    constexpr Event() = default;
    Event(Event&& other) : event_(other.Release()) {}
    Event& operator=(Event&& other)
    {
        Close();
        event_ = other.Release();
        return *this;
    }
    ~Event() { Close(); }

    // Any type of event; the routines below cover the usual ones.
    static Result<Event> Create(uint32_t type, NOTIFICATION notification = {});

    static Result<Event> OnSignal(NOTIFICATION notification)
    {
        return Create(EVT_NOTIFY_SIGNAL, notification);
    }

    // Not yet set. Without a notification it is there to be polled or waited for.
    static Result<Event> Timer(NOTIFICATION notification = {});

    // A running timer to be polled with IsSignalled.
    static Result<Event> Timeout(uint64_t units);

    // EFI_UNSUPPORTED on firmware older than UEFI 2.0.
    static Result<Event> InGroup(const EFI_GUID& group, NOTIFICATION notification = {});

    // Notifies whenever the protocol is installed, and once right away. `registration` is set
    // before that, for LocateProtocol or LocateHandle.
    static Result<Event> OnProtocol(const EFI_GUID& protocol, NOTIFICATION notification,
                                    void** registration = nullptr);

    explicit operator bool() const { return event_ != nullptr; }
    EFI_EVENT Get() const { return event_; }
    EFI_EVENT Release() { return std::exchange(event_, nullptr); }

    void Close()
    {
        if (event_)
            gBootServices->CloseEvent(Release());
    }

    EFI_STATUS Signal() const { return gBootServices->SignalEvent(event_); }

    // Also clears the signal.
    bool IsSignalled() const { return gBootServices->CheckEvent(event_) == EFI_SUCCESS; }

    EFI_STATUS SignalAfter(uint64_t units) const
    {
        return gBootServices->SetTimer(event_, TimerRelative, units);
    }
    EFI_STATUS SignalEvery(uint64_t units) const
    {
        return gBootServices->SetTimer(event_, TimerPeriodic, units);
    }
    EFI_STATUS CancelTimer() const { return gBootServices->SetTimer(event_, TimerCancel, 0); }

private:
    EFI_EVENT event_ = nullptr;
};

// Lets time pass by polling a timer, which works above TPL_APPLICATION too.
inline EFI_STATUS Pause(uint64_t units)
{
    const Event timer = TRY(Event::Timeout(units));
    while (!timer.IsSignalled()) {
    }
    return EFI_SUCCESS;
}

// The index of the first event that is signalled. Only at TPL_APPLICATION.
Result<size_t> WaitForAny(std::initializer_list<EFI_EVENT> events);

EFI_STATUS SignalEventGroup(const EFI_GUID& group);

// Ready-to-boot, then after-ready-to-boot.
void SignalReadyToBootGroups();
