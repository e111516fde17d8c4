#include "network/iscsi/form/attempt_list.h"

#include "network/iscsi/form/fields.h"

namespace iscsi {

void AssignToNic(ISCSI_ATTEMPT_RECORD& attempt, const ISCSI_NIC_INFO& nic)
{
    constexpr uint8_t kIsidTypeBits = 0xC0; // clear for one that begins with an OUI
    attempt.InUse = true;
    attempt.NicIndex = nic.NicIndex;
    StoreText(attempt.MacText, nic.MacText);
    CopyBytes(attempt.Isid, nic.MacAddress.Address.Addr);
    attempt.Isid[0] &= ~kIsidTypeBits;
}

// An entry of the order whose slot is free does no harm, but a taken slot without an entry would be
// lost. So the entry comes first and goes last.
EFI_STATUS SaveAttempt(const ISCSI_ATTEMPT_RECORD& attempt)
{
    if (LISTED_ATTEMPT* listed = gGlobal.FindAttempt(attempt.AttemptIndex)) {
        TRY(WriteAttempt(attempt));
        listed->Plain() = attempt;
        return EFI_SUCCESS;
    }

    PoolPtr<LISTED_ATTEMPT> added = TRY(Allocated(PoolNew<LISTED_ATTEMPT>()));
    AttemptOrder order = TRY(ReadOrderVariable(kAttemptOrder));
    order.Remove(attempt.AttemptIndex);
    order.Append(attempt.AttemptIndex);
    TRY(WriteOrderVariable(kAttemptOrder, order));
    TRY(WriteAttempt(attempt));
    added->Plain() = attempt;
    gGlobal.AttemptList.InsertBack(std::move(added));
    return EFI_SUCCESS;
}

EFI_STATUS DeleteAttempts(const AttemptOrder& unwanted)
{
    AttemptOrder order = TRY(ReadOrderVariable(kAttemptOrder));
    TRY(Require(!order.IsEmpty(), EFI_NOT_FOUND));
    for (const uint8_t index : unwanted) {
        LISTED_ATTEMPT* listed = TRY(Require(gGlobal.FindAttempt(index), EFI_NOT_FOUND));
        TRY(WriteAttempt(DefaultAttempt(index)));
        gGlobal.AttemptList.Remove(*listed);
        order.Remove(index);
    }
    return WriteOrderVariable(kAttemptOrder, order);
}

EFI_STATUS ApplyAttemptOrder(AttemptOrder order)
{
    const AttemptOrder old = TRY(ReadOrderVariable(kAttemptOrder));
    TRY(Require(!old.IsEmpty(), EFI_NOT_FOUND));
    for (const uint8_t index : order)
        TRY(Require(gGlobal.FindAttempt(index), EFI_NOT_FOUND));
    order.AppendAll(BytesOf(old));
    TRY(WriteOrderVariable(kAttemptOrder, order));
    gGlobal.SortAttempts(order);
    return EFI_SUCCESS;
}

void WarnOfSharedNic(const ISCSI_ATTEMPT_RECORD& attempt, Msg warning)
{
    const LISTED_ATTEMPT* rival = gGlobal.AttemptList.Find([&attempt](const auto& other) {
        return other.AttemptIndex != attempt.AttemptIndex && other.NicIndex == attempt.NicIndex &&
               other.IscsiMode == attempt.IscsiMode;
    });
    if (rival && attempt.IscsiMode != kDisabled)
        ShowMessage(Format(FetchHiiString(warning), attempt.AttemptName, rival->AttemptName));
}

} // namespace iscsi
