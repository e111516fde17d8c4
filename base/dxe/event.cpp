#include "base/dxe/event.h"

namespace {

// A member of a group needs a function even when it is only there to signal the others.
void EmptyNotify(EFI_EVENT, void*) {}

} // namespace

Result<Event> Event::Create(uint32_t type, NOTIFICATION notification)
{
    Event event;
    TRY(gBootServices->CreateEvent(type, notification.Tpl, notification.Function,
                                   notification.Context, &event.event_));
    return event;
}

Result<Event> Event::Timer(NOTIFICATION notification)
{
    return Create(EVT_TIMER | (notification.Function ? EVT_NOTIFY_SIGNAL : 0), notification);
}

Result<Event> Event::Timeout(uint64_t units)
{
    Event timer = TRY(Timer());
    TRY(timer.SignalAfter(units));
    return timer;
}

Result<Event> Event::InGroup(const EFI_GUID& group, NOTIFICATION notification)
{
    if (gSystemTable->Hdr.Revision < EFI_2_00_SYSTEM_TABLE_REVISION)
        return EFI_UNSUPPORTED;
    Event event;
    TRY(gBootServices->CreateEventEx(EVT_NOTIFY_SIGNAL, notification.Tpl,
                                     notification.Function ? notification.Function : EmptyNotify,
                                     notification.Context, &group, &event.event_));
    return event;
}

Result<Event> Event::OnProtocol(const EFI_GUID& protocol, NOTIFICATION notification,
                                void** registration)
{
    void* unwanted = nullptr;
    Event event = TRY(OnSignal(notification));
    TRY(gBootServices->RegisterProtocolNotify(&protocol, event.Get(),
                                              registration ? registration : &unwanted));
    TRY(event.Signal());
    return event;
}

Result<size_t> WaitForAny(std::initializer_list<EFI_EVENT> events)
{
    size_t index = 0;
    TRY(gBootServices->WaitForEvent(events.size(), events.begin(), &index));
    return index;
}

EFI_STATUS SignalEventGroup(const EFI_GUID& group)
{
    const Event member = TRY(Event::InGroup(group));
    return member.Signal();
}

void SignalReadyToBootGroups()
{
    SignalEventGroup(gReadyToBootGroupGuid);
    SignalEventGroup(gAfterReadyToBootGroupGuid);
}
