// The adapters that the driver was started on, and their attempts.
#pragma once

#include "network/iscsi/settings/attempt_store.h"
#include "network/iscsi/settings/nic_info.h"

namespace iscsi {

// Nothing else points to one for long: a session and the form each work on a copy.
struct LISTED_ATTEMPT : AttemptCopy {
    using AttemptCopy::AttemptCopy;

    LINK_NODE Link = {};
};

struct ISCSI_GLOBAL_DATA {
    OwningList<&ISCSI_NIC_INFO::Link> NicList;
    uint8_t CurrentNicIndex = 0; // where keywords add attempts; at first the last one started
    uint8_t MaxNicIndex = 0;
    OwningList<&LISTED_ATTEMPT::Link> AttemptList; // as "AttemptOrder" has them
    char InitiatorName[kIscsiNameSize] = {};       // as it was at the last start

    // Finds the controller's entry or makes one, and makes it the current one.
    Result<ISCSI_NIC_INFO*> AddNicInfo(EFI_HANDLE controller);

    // With its attempts.
    void RemoveNicInfo(uint8_t nicIndex);

    // These two give null where there is none.
    ISCSI_NIC_INFO* FindNicInfo(uint8_t nicIndex) const;
    LISTED_ATTEMPT* FindAttempt(uint8_t attemptIndex) const;

    // Once any attempt is for MPIO, only those count, as paths to one disk.
    LISTED_ATTEMPT* FirstMpioAttempt() const;
    bool MpioEnabled() const { return FirstMpioAttempt() != nullptr; }
    ISCSI_MODE ActiveMode() const { return MpioEnabled() ? kEnabledForMpio : kEnabled; }

    void SortAttempts(const AttemptOrder& order);
};

extern ISCSI_GLOBAL_DATA gGlobal;

} // namespace iscsi
