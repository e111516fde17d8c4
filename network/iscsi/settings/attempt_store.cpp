#include "network/iscsi/settings/attempt_store.h"

#include "base/dxe/variable.h"
#include "base/scope.h"
#include "network/iscsi/settings/conversions.h"
#include "uefi/protocol/iscsi_initiator_name.h"

namespace iscsi {
namespace {

constexpr const EFI_GUID& kAttemptVendor = gIscsiInitiatorNameProtocolGuid;

struct SLOT_NAME {
    char16_t Text[kAttemptNameSize];

    explicit SLOT_NAME(uint8_t index) { WideFormat(Text, "Attempt %d", index); }
};

bool AreTerminated(const auto&... fields)
{
    return ((TextOf(fields).size() < std::size(fields)) && ...);
}

bool IsSound(const ISCSI_ATTEMPT_RECORD& record)
{
    return record.IscsiMode <= kEnabledForMpio && record.IpMode <= kAutoconfigure &&
           record.AuthenticationType <= kAuthenticationOmitted && record.ChapType <= kChapMutual &&
           AreTerminated(record.AttemptName, record.MacText, record.TargetName, record.TargetUrl,
                         record.ChapName, record.ChapSecret, record.ReverseChapName,
                         record.ReverseChapSecret);
}

} // namespace

bool AttemptOrder::Append(uint8_t index)
{
    if (index == 0 || index > kMaxAttempts || Contains(index))
        return false;
    indexes_[count_++] = index;
    return true;
}

void AttemptOrder::AppendAll(Bytes indexes)
{
    for (const uint8_t index : indexes)
        Append(index);
}

Result<AttemptOrder> ReadOrderVariable(const char16_t* name)
{
    AttemptOrder order;
    const Result<PoolArray<uint8_t>> stored = ReadVariableAlloc(name, gIscsiConfigGuid);
    if (stored)
        order.AppendAll(stored->Span());
    else if (stored.Status() != EFI_NOT_FOUND)
        return stored.Status();
    return order;
}

EFI_STATUS WriteOrderVariable(const char16_t* name, const AttemptOrder& order)
{
    const EFI_STATUS status =
        WriteVariable(name, gIscsiConfigGuid, kNonVolatileBootOnly, BytesOf(order));
    return order.IsEmpty() && status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

ISCSI_ATTEMPT_RECORD DefaultAttempt(uint8_t index)
{
    ISCSI_ATTEMPT_RECORD record = {.AttemptIndex = index,
                                   .TargetPort = kWellKnownPort,
                                   .ConnectTimeout = kDefaultConnectTimeout,
                                   .AuthenticationType = kAuthenticationChap};
    StoreText(record.AttemptName, SLOT_NAME(index).Text);
    return record;
}

Result<AttemptCopy> ReadAttempt(uint8_t index)
{
    AttemptCopy record;
    TRY(ReadVariableExactly(SLOT_NAME(index).Text, kAttemptVendor, MutableBytesOf(record.Plain())));
    TRY(Require(record.AttemptIndex == index && IsSound(record), EFI_VOLUME_CORRUPTED));
    return record;
}

EFI_STATUS WriteAttempt(const ISCSI_ATTEMPT_RECORD& attempt)
{
    return WriteVariable(SLOT_NAME(attempt.AttemptIndex).Text, kAttemptVendor, kNonVolatileBootOnly,
                         BytesOf(attempt));
}

Result<CREATED_SLOTS> CreateInitialAttempts()
{
    CREATED_SLOTS slots;
    slots.Before = TRY(ReadOrderVariable(kInitialAttemptOrder));
    Deferred undo([&slots] { DeleteInitialAttempts(slots); });

    AttemptOrder all = slots.Before;
    for (uint8_t index = 1; index <= kMaxAttempts; index++) {
        if (all.Append(index) && ReadAttempt(index).Status() == EFI_NOT_FOUND) {
            TRY(WriteAttempt(DefaultAttempt(index)));
            slots.Created.Append(index);
        }
    }
    if (!BytesEqual(BytesOf(all), BytesOf(slots.Before)))
        TRY(WriteOrderVariable(kInitialAttemptOrder, all));
    undo.Dismiss();
    return slots;
}

void DeleteInitialAttempts(const CREATED_SLOTS& slots)
{
    WriteOrderVariable(kInitialAttemptOrder, slots.Before);
    for (const uint8_t index : slots.Created)
        DeleteVariable(SLOT_NAME(index).Text, kAttemptVendor);
}

} // namespace iscsi
