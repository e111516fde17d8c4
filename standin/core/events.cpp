#include "standin/core/events.h"

#include <algorithm>
#include <bit>

#include "base/dxe/event.h"
#include "base/list.h"
#include "standin/core/board.h"
#include "standin/core/protocols.h"
#include "standin/core/system.h"

namespace standin::core {
namespace {

constexpr uint64_t kShortestPeriod = kTimerMillisecond;
constexpr uint64_t kRetryDelay = 100 * kTimerMicrosecond;

// Nothing signals an event that waits with a notification, so a waiter looks this often.
constexpr uint64_t kWaitPollInterval = 10 * kTimerMillisecond;

// Sleeping for less would take longer than was asked for.
constexpr uint64_t kShortestSleep = 2 * kTimerMillisecond;

constexpr uint64_t kNever = UINT64_MAX;

struct EVENT {
    Signed<Signature("evnt")> Signature;
    uint32_t Type;
    EFI_TPL Tpl;
    EFI_EVENT_NOTIFY Notify;
    void* Context;
    std::optional<EFI_GUID> Group;
    bool Signalled;
    bool WatchesProtocols;
    uint64_t Due;
    uint64_t Period;
    PoolPtr<EFI_RUNTIME_EVENT_ENTRY> RuntimeEntry;

    // Next is null while the event is not in that list.
    LINK_NODE InQueue;
    LINK_NODE InTimers;
    LINK_NODE InGroups;
};

constinit volatile EFI_TPL gTpl = TPL_APPLICATION;
constinit volatile uint32_t gLevelsWithWork = 0;
constinit List<&EVENT::InQueue> gQueues[TPL_HIGH_LEVEL + 1];
constinit List<&EVENT::InTimers> gTimers; // the earliest first
constinit List<&EVENT::InGroups> gGroupMembers;
constinit uint64_t gAlarm = kNever;
constinit bool gTimersStopped = false;

// What an interrupt sees must not be moved across a change of level.
void SetTpl(EFI_TPL tpl)
{
    asm volatile("" : : : "memory");
    gTpl = tpl;
    asm volatile("" : : : "memory");
}

EVENT* EventOf(EFI_EVENT handle)
{
    auto* event = static_cast<EVENT*>(handle);
    return event && event->Signature.IsIntact() ? event : nullptr;
}

void Leave(LINK_NODE& node)
{
    if (node.Next)
        LinkUnlink(node);
    node = {};
}

void Enqueue(EVENT& event)
{
    if (event.InQueue.Next)
        return;
    gQueues[event.Tpl].InsertBack(event);
    gLevelsWithWork = gLevelsWithWork | 1U << event.Tpl;
}

void Dequeue(EVENT& event)
{
    if (!event.InQueue.Next)
        return;
    Leave(event.InQueue);
    if (gQueues[event.Tpl].IsEmpty())
        gLevelsWithWork = gLevelsWithWork & ~(1U << event.Tpl);
}

bool HasWorkAbove(EFI_TPL tpl)
{
    return gLevelsWithWork >> tpl > 1;
}

void RunNextNotification(EFI_TPL floor)
{
    SetTpl(TPL_HIGH_LEVEL);
    if (HasWorkAbove(floor)) {
        EVENT& event = *gQueues[std::bit_width(uint32_t{gLevelsWithWork}) - 1].First();
        Dequeue(event);
        const EFI_EVENT_NOTIFY notify = event.Notify;
        void* context = event.Context;
        SetTpl(event.Tpl);
        notify(&event, context);
    }
    SetTpl(floor);
}

void SignalOne(EVENT& event)
{
    if (event.Type & EVT_NOTIFY_SIGNAL)
        Enqueue(event);
    else
        event.Signalled = true;
}

void Signal(EVENT& event)
{
    if (event.Group)
        SignalGroup(*event.Group);
    else
        SignalOne(event);
}

void RingBy(uint64_t when)
{
    if (when < gAlarm && !gTimersStopped)
        board::SetAlarm(gAlarm = when);
}

void Schedule(EVENT& event, uint64_t due)
{
    event.Due = due;
    gTimers.InsertBefore(gTimers.Find([due](const EVENT& other) { return other.Due > due; }),
                         event);
}

void ExpireTimers()
{
    const uint64_t now = board::Now();
    for (EVENT* event = gTimers.First(); event && event->Due <= now; event = gTimers.First()) {
        Leave(event->InTimers);
        // Ticks that were missed are not made up for.
        if (const uint64_t next = event->Due + event->Period; event->Period != 0)
            Schedule(*event, next > now ? next : now + event->Period);
        Signal(*event);
    }
    gAlarm = kNever;
    RingBy(gTimers.IsEmpty() ? kNever - 1 : gTimers.First()->Due);
}

void SleepUntil(uint64_t when)
{
    {
        const Critical critical;
        RingBy(when);
    }
    board::Idle();
}

bool IsValidType(uint32_t type)
{
    const uint32_t notifies = type & ~(EVT_TIMER | EVT_RUNTIME);
    return notifies == 0 || notifies == EVT_NOTIFY_WAIT || notifies == EVT_NOTIFY_SIGNAL;
}

// The runtime driver calls these itself, when the core is long gone.
EFI_STATUS ListForRuntime(EVENT& event)
{
    event.RuntimeEntry = TRY(Allocated(NewForRuntime<EFI_RUNTIME_EVENT_ENTRY>()));
    *event.RuntimeEntry = {EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE, event.Tpl, event.Notify,
                           event.Context, &event};
    const Critical critical;
    LinkInsertBack(gRuntimeArch->EventHead, event.RuntimeEntry->Link);
    return EFI_SUCCESS;
}

} // namespace

EFI_TPL RaiseTpl(EFI_TPL tpl)
{
    const EFI_TPL previous = gTpl;
    SetTpl(std::clamp(tpl, previous, TPL_HIGH_LEVEL));
    return previous;
}

void RestoreTpl(EFI_TPL tpl)
{
    SetTpl(std::min(tpl, TPL_HIGH_LEVEL));
    if (tpl >= TPL_HIGH_LEVEL)
        return;
    board::Poll();
    while (HasWorkAbove(tpl))
        RunNextNotification(tpl);
}

void OnAlarm(void (*beforeNotifying)())
{
    if (gTimersStopped)
        return;
    if (gTpl == TPL_HIGH_LEVEL)
        return board::SetAlarm(board::Now() + kRetryDelay);

    const Critical critical;
    ExpireTimers();
    if (beforeNotifying)
        beforeNotifying();
}

void StopTimers()
{
    gTimersStopped = true;
}

EFI_STATUS CreateEvent(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context,
                       EFI_EVENT* event)
{
    return CreateEventEx(type, tpl, notify, context, nullptr, event);
}

EFI_STATUS CreateEventEx(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context,
                         const EFI_GUID* group, EFI_EVENT* created)
{
    if (!group &&
        (type == EVT_SIGNAL_EXIT_BOOT_SERVICES || type == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE)) {
        group = type == EVT_SIGNAL_EXIT_BOOT_SERVICES ? &gExitBootServicesGroupGuid
                                                      : &gVirtualAddressChangeGroupGuid;
        type = EVT_NOTIFY_SIGNAL;
    }
    const bool notifies = type & (EVT_NOTIFY_WAIT | EVT_NOTIFY_SIGNAL);
    if (!created || !IsValidType(type) ||
        (notifies && (!notify || tpl <= TPL_APPLICATION || tpl >= TPL_HIGH_LEVEL)))
        return EFI_INVALID_PARAMETER;

    PoolPtr<EVENT> event = TRY(Allocated(PoolNew<EVENT>()));
    event->Type = type;
    event->Tpl = tpl;
    event->Notify = notify;
    event->Context = context;
    if (group && *group == gVirtualAddressChangeGroupGuid && notifies)
        TRY(ListForRuntime(*event));
    if (group) {
        const Critical critical;
        event->Group = *group;
        gGroupMembers.InsertFront(*event);
    }
    *created = event.release();
    return EFI_SUCCESS;
}

EFI_STATUS CloseEvent(EFI_EVENT handle)
{
    const Critical critical;
    const PoolPtr<EVENT> event(EventOf(handle));
    if (!event)
        return EFI_INVALID_PARAMETER;
    Dequeue(*event);
    Leave(event->InTimers);
    Leave(event->InGroups);
    if (event->RuntimeEntry)
        LinkUnlink(event->RuntimeEntry->Link);
    if (event->WatchesProtocols)
        ForgetProtocolWatcher(handle);
    return EFI_SUCCESS;
}

bool MarkAsProtocolWatcher(EFI_EVENT handle)
{
    EVENT* event = EventOf(handle);
    if (event)
        event->WatchesProtocols = true;
    return event != nullptr;
}

EFI_STATUS SignalEvent(EFI_EVENT handle)
{
    EVENT* event = TRY(Require(EventOf(handle), EFI_INVALID_PARAMETER));
    const Critical critical;
    Signal(*event);
    return EFI_SUCCESS;
}

// The youngest member is told first, so that at the end of the boot a device's users stop before
// it.
void SignalGroup(const EFI_GUID& group)
{
    const Critical critical;
    for (EVENT& member : gGroupMembers) {
        if (member.Group == group)
            SignalOne(member);
    }
}

EFI_STATUS CheckEvent(EFI_EVENT handle)
{
    EVENT* event = EventOf(handle);
    if (!event || (event->Type & EVT_NOTIFY_SIGNAL))
        return EFI_INVALID_PARAMETER;
    if (!event->Signalled && (event->Type & EVT_NOTIFY_WAIT)) {
        const Critical critical;
        Enqueue(*event);
    }

    const Critical critical;
    if (std::exchange(event->Signalled, false))
        return EFI_SUCCESS;
    board::Relax();
    return EFI_NOT_READY;
}

EFI_STATUS WaitForEvent(size_t count, const EFI_EVENT* events, size_t* index)
{
    TRY(Require(count > 0 && events && index, EFI_INVALID_PARAMETER));
    TRY(Require(gTpl == TPL_APPLICATION, EFI_UNSUPPORTED));
    for (;;) {
        for (*index = 0; *index < count; ++*index) {
            if (const EFI_STATUS status = CheckEvent(events[*index]); status != EFI_NOT_READY)
                return status;
        }
        SleepUntil(board::Now() + kWaitPollInterval);
    }
}

EFI_STATUS SetTimer(EFI_EVENT handle, EFI_TIMER_DELAY type, uint64_t time)
{
    EVENT* event = EventOf(handle);
    if (!event || !(event->Type & EVT_TIMER) || type > TimerRelative)
        return EFI_INVALID_PARAMETER;

    const Critical critical;
    Leave(event->InTimers);
    if (type == TimerCancel)
        return EFI_SUCCESS;
    time = std::min(time, kNever / 2);
    event->Period = type == TimerPeriodic ? std::max(time, kShortestPeriod) : 0;
    Schedule(*event, board::Now() + std::max(time, event->Period));
    RingBy(event->Due);
    return EFI_SUCCESS;
}

EFI_STATUS Stall(size_t microseconds)
{
    const uint64_t end =
        board::Now() + std::min(microseconds, kNever / 2 / kTimerMicrosecond) * kTimerMicrosecond;
    for (uint64_t now = 0; (now = board::Now()) < end;) {
        if (end - now >= kShortestSleep && gTpl < TPL_HIGH_LEVEL && !gTimersStopped)
            SleepUntil(end);
        else
            board::Relax();
    }
    RestoreTpl(gTpl);
    return EFI_SUCCESS;
}

} // namespace standin::core
