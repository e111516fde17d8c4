// Functions that PEIMs want called later. Times are in microseconds.
#pragma once

#include "pei/foundation/address_map.h"
#include "pei/foundation/pm_timer.h"
#include "uefi/ppi/delayed_dispatch.h"

namespace pei {

inline constexpr EFI_GUID gDelayedDispatchQueueGuid = "4b733449-8eff-488c-921a-154ada251807"_guid;

struct [[gnu::packed]] DELAYED_DISPATCH_ENTRY {
    EFI_GUID UniqueId;
    uint64_t Context;
    EFI_DELAYED_DISPATCH_FUNCTION Function;
    uint64_t DispatchTime;
    uint32_t MicrosecondDelay;
};

// The data of a GUID HOB, so that it moves with the HOB list.
struct DELAYED_DISPATCH_QUEUE {
    uint32_t EntryCount;
    uint32_t PassCount;
    DELAYED_DISPATCH_ENTRY Entry[15];
};
static_assert(sizeof(DELAYED_DISPATCH_QUEUE) == 668);

class DelayedDispatch {
public:
    // Makes the queue and offers the PPI. Without memory for that, nothing is ever queued.
    void Start();

    EFI_STATUS Register(EFI_DELAYED_DISPATCH_FUNCTION function, uint64_t context,
                        const EFI_GUID* uniqueId, uint32_t delay);

    // Whether a function (of this group, if one is named) is still to be called.
    bool IsWaiting(const EFI_GUID* group = nullptr) const;

    // These say whether they called a function. The second goes on until it has, or none is left.
    bool RunDueDispatches();
    bool WaitForNextCall(uint64_t deadline);

    // Calls whatever falls due until no function (of this group) is left.
    void Drain(const EFI_GUID* group = nullptr);

    // No wait lasts longer than to a deadline: then all functions are dropped, with an error code.
    uint64_t NewDeadline();
    void DropAllIfPast(uint64_t deadline);

    void Rebase(const AddressMap& moved);

private:
    std::span<DELAYED_DISPATCH_ENTRY> Entries() const;
    bool RunPass(uint64_t deadline);
    size_t Call(size_t index);

    DELAYED_DISPATCH_QUEUE* queue_ = nullptr;
    PmTimerClock clock_;
    uint64_t callsInProgress_ = 0;
};

} // namespace pei
