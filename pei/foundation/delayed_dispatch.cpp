#include "pei/foundation/delayed_dispatch.h"

#include <algorithm>

#include "base/scope.h"
#include "base/status_code.h"
#include "pei/foundation/foundation.h"
#include "pei/foundation/status_codes.h"
#include "pei/lib/hob_builder.h"
#include "uefi/ppi/milestones.h"

namespace pei {
namespace {

constexpr size_t kMaxEntries = 8;
constexpr uint32_t kMaxDelay = 5'000'000;
constexpr uint64_t kMaxWait = 10'000'000;

// A running function may use the PPI, which calls and removes entries under its feet. So its own
// entry gets a time that never comes, and that no other entry has: this plus the depth of the call.
constexpr uint64_t kRunning = uint64_t{1} << 63;

EFI_STATUS Register(const EFI_DELAYED_DISPATCH_PPI* self, EFI_DELAYED_DISPATCH_FUNCTION function,
                    uint64_t context, const EFI_GUID* uniqueId, uint32_t delay)
{
    if (!self || !function || delay > kMaxDelay)
        return EFI_INVALID_PARAMETER;
    return Foundation().Delayed.Register(function, context, uniqueId, delay);
}

EFI_STATUS WaitOnEvent(const EFI_DELAYED_DISPATCH_PPI* /*self*/, EFI_GUID uniqueId)
{
    if (GuidIsZero(uniqueId))
        return EFI_UNSUPPORTED;
    Foundation().Delayed.RunDueDispatches();
    Foundation().Delayed.Drain(&uniqueId);
    return EFI_SUCCESS;
}

EFI_STATUS OnEndOfPei(const EFI_PEI_SERVICES** services,
                      const EFI_PEI_NOTIFY_DESCRIPTOR* /*descriptor*/, void* /*ppi*/)
{
    FoundationOf(services).Delayed.Drain();
    return EFI_SUCCESS;
}

constexpr EFI_DELAYED_DISPATCH_PPI kPpi = {.Register = Register, .WaitOnEvent = WaitOnEvent};
constexpr EFI_PEI_PPI_DESCRIPTOR kDescriptor = DescribePpi(kPpi);
constexpr EFI_PEI_NOTIFY_DESCRIPTOR kEndOfPeiNotify =
    DescribeNotify(gEndOfPeiPhasePpiGuid, OnEndOfPei);

} // namespace

void DelayedDispatch::Start()
{
    queue_ = AddGuidHob<DELAYED_DISPATCH_QUEUE>(gDelayedDispatchQueueGuid);
    if (queue_ && !IsError(InvokeInstallPpi(kDescriptor)))
        InvokeNotifyPpi(kEndOfPeiNotify);
}

std::span<DELAYED_DISPATCH_ENTRY> DelayedDispatch::Entries() const
{
    return queue_ ? std::span(queue_->Entry, queue_->EntryCount)
                  : std::span<DELAYED_DISPATCH_ENTRY>();
}

EFI_STATUS DelayedDispatch::Register(EFI_DELAYED_DISPATCH_FUNCTION function, uint64_t context,
                                     const EFI_GUID* uniqueId, uint32_t delay)
{
    if (queue_->EntryCount == kMaxEntries)
        return EFI_OUT_OF_RESOURCES;
    queue_->Entry[queue_->EntryCount++] = {
        .UniqueId = uniqueId ? *uniqueId : EFI_GUID{},
        .Context = context,
        .Function = function,
        .DispatchTime = clock_.Microseconds() + delay,
        .MicrosecondDelay = delay,
    };
    if (delay == 0)
        RunDueDispatches();
    return EFI_SUCCESS;
}

bool DelayedDispatch::IsWaiting(const EFI_GUID* group) const
{
    return std::ranges::any_of(Entries(), [&](const DELAYED_DISPATCH_ENTRY& entry) {
        return entry.DispatchTime < kRunning && (!group || EFI_GUID{entry.UniqueId} == *group);
    });
}

uint64_t DelayedDispatch::NewDeadline()
{
    return clock_.Microseconds() + kMaxWait;
}

void DelayedDispatch::DropAllIfPast(uint64_t deadline)
{
    if (Entries().empty() || clock_.Microseconds() <= deadline)
        return;
    queue_->EntryCount = 0;
    ReportStatus(EFI_ERROR_CODE | EFI_ERROR_MAJOR, kDelayedDispatchAborted);
}

// Calls an entry's function, and gives the index of the entry to look at next.
size_t DelayedDispatch::Call(size_t index)
{
    const ScopedValue deeper(callsInProgress_, callsInProgress_ + 1);
    const uint64_t mark = kRunning + callsInProgress_;
    Entries()[index].DispatchTime = mark;
    uint64_t context = Entries()[index].Context;
    uint32_t delay = 0;
    Entries()[index].Function(&context, &delay);

    const std::span<DELAYED_DISPATCH_ENTRY> entries = Entries();
    const auto entry = std::ranges::find_if(entries, [&](const DELAYED_DISPATCH_ENTRY& candidate) {
        return candidate.DispatchTime == mark;
    });
    index = entry - entries.begin();
    if (entry == entries.end())
        return index;
    if (delay == 0) {
        std::copy(entry + 1, entries.end(), entry);
        queue_->EntryCount--;
        return index;
    }
    entry->Context = context;
    entry->MicrosecondDelay = std::min(delay, kMaxDelay);
    entry->DispatchTime = clock_.Microseconds() + entry->MicrosecondDelay;
    return index + 1;
}

bool DelayedDispatch::RunPass(uint64_t deadline)
{
    queue_->PassCount++;
    bool called = false;
    for (size_t index = 0; index < queue_->EntryCount; DropAllIfPast(deadline)) {
        if (clock_.Microseconds() < Entries()[index].DispatchTime) {
            index++;
        } else {
            index = Call(index);
            called = true;
        }
    }
    return called;
}

bool DelayedDispatch::RunDueDispatches()
{
    return IsWaiting() && RunPass(NewDeadline());
}

bool DelayedDispatch::WaitForNextCall(uint64_t deadline)
{
    while (IsWaiting()) {
        if (RunPass(deadline))
            return true;
    }
    return false;
}

void DelayedDispatch::Drain(const EFI_GUID* group)
{
    const uint64_t deadline = NewDeadline();
    while (IsWaiting(group))
        RunPass(deadline);
}

void DelayedDispatch::Rebase(const AddressMap& moved)
{
    moved.Rebase(queue_);
    for (DELAYED_DISPATCH_ENTRY& entry : Entries())
        entry.Function = moved.Translate(entry.Function);
}

} // namespace pei
