/*
 * Keeps the adapters and their attempts in the lists of gGlobal. Attempts refer to an adapter by
 * its NicIndex, so removing an adapter takes its attempts along, and a number is not given out
 * again while an adapter in the list holds it.
 */
#include "network/iscsi/settings/global_data.h"

namespace iscsi {

constinit ISCSI_GLOBAL_DATA gGlobal;

Result<ISCSI_NIC_INFO*> ISCSI_GLOBAL_DATA::AddNicInfo(EFI_HANDLE controller)
{
    const ISCSI_NIC_INFO seen = TRY(DescribeNic(controller));
    ISCSI_NIC_INFO* nic = NicList.Find([&seen](const ISCSI_NIC_INFO& known) {
        return known.MacAddress == seen.MacAddress && known.VlanId == seen.VlanId;
    });
    if (!nic) {
        // With fewer than 255 entries, one of the numbers 1 to 255 is free, so the search below
        // ends. It skips 0, to which 255 wraps.
        TRY(Allocated(NicList.Count() < UINT8_MAX));
        PoolPtr<ISCSI_NIC_INFO> added = TRY(Allocated(PoolNew<ISCSI_NIC_INFO>()));
        *added = seen;

        // A number comes again only when many reconnections have used them all.
        do
            added->NicIndex = ++MaxNicIndex;
        while (added->NicIndex == 0 || FindNicInfo(added->NicIndex));
        nic = &NicList.InsertBack(std::move(added));
    }
    // A known adapter keeps its number, and with it its attempts; only its IPv6 support is taken
    // anew.
    nic->Ipv6Available = seen.Ipv6Available;
    CurrentNicIndex = nic->NicIndex;
    return nic;
}

void ISCSI_GLOBAL_DATA::RemoveNicInfo(uint8_t nicIndex)
{
    if (ISCSI_NIC_INFO* nic = FindNicInfo(nicIndex))
        NicList.Remove(*nic);
    for (LISTED_ATTEMPT& attempt : AttemptList) {
        if (attempt.NicIndex == nicIndex)
            AttemptList.Remove(attempt);
    }
}

ISCSI_NIC_INFO* ISCSI_GLOBAL_DATA::FindNicInfo(uint8_t nicIndex) const
{
    return NicList.Find([nicIndex](const auto& nic) { return nic.NicIndex == nicIndex; });
}

LISTED_ATTEMPT* ISCSI_GLOBAL_DATA::FindAttempt(uint8_t attemptIndex) const
{
    return AttemptList.Find(
        [attemptIndex](const auto& attempt) { return attempt.AttemptIndex == attemptIndex; });
}

LISTED_ATTEMPT* ISCSI_GLOBAL_DATA::FirstMpioAttempt() const
{
    return AttemptList.Find([](auto& attempt) { return attempt.IscsiMode == kEnabledForMpio; });
}

void ISCSI_GLOBAL_DATA::SortAttempts(const AttemptOrder& order)
{
    // Each named attempt moves to the back in turn, so unnamed ones end up in front: 1,2,3 under
    // the order 3,1 becomes 2,3,1.
    for (const uint8_t index : order) {
        if (LISTED_ATTEMPT* attempt = FindAttempt(index))
            AttemptList.InsertBack(AttemptList.Remove(*attempt));
    }
}

} // namespace iscsi
