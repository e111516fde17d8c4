/*
 * Serves the initiator name protocol from one variable, and builds the driver's own read and write
 * on the same two functions. In both directions the size counts the terminator.
 */
#include "network/iscsi/settings/initiator_name.h"

#include "base/dxe/variable.h"
#include "network/iscsi/settings/conversions.h"

namespace iscsi {
namespace {

constexpr char16_t kVariableName[] = u"I_NAME";

EFI_STATUS InitiatorNameGet(EFI_ISCSI_INITIATOR_NAME_PROTOCOL*, size_t* size, void* name)
{
    TRY(Require(size && name, EFI_INVALID_PARAMETER));
    return gRuntimeServices->GetVariable(kVariableName, &gIscsiInitiatorNameProtocolGuid, nullptr,
                                         size, name);
}

EFI_STATUS InitiatorNameSet(EFI_ISCSI_INITIATOR_NAME_PROTOCOL*, size_t* size, void* buffer)
{
    TRY(Require(size && buffer && *size > 0, EFI_INVALID_PARAMETER));
    // The caller learns the largest size that is accepted.
    if (*size > kIscsiNameSize) {
        *size = kIscsiNameSize;
        return EFI_INVALID_PARAMETER;
    }
    const std::span name(static_cast<char*>(buffer), *size);
    TRY(Require(name.back() == 0, EFI_INVALID_PARAMETER));
    // The terminator is stored but left out of the check, which would refuse a zero. The check
    // lowers the caller's buffer in place, so the lowered name is what gets written.
    TRY(CheckIscsiName(name.first(name.size() - 1)));
    return WriteVariable(kVariableName, gIscsiInitiatorNameProtocolGuid, kNonVolatileBootOnly,
                         BytesOf(name));
}

} // namespace

const EFI_ISCSI_INITIATOR_NAME_PROTOCOL gInitiatorNameProtocol = {InitiatorNameGet,
                                                                  InitiatorNameSet};

EFI_STATUS ReadInitiatorName(char (&name)[kIscsiNameSize])
{
    StoreText(name, "");
    char stored[kIscsiNameSize] = {};
    size_t size = sizeof(stored);
    TRY(InitiatorNameGet(nullptr, &size, stored));
    // A stored name must contain its terminator: the five bytes "iqn.a" alone give a text of size
    // 5, which is not below 5, and are refused.
    TRY(Require(TextOf(stored).size() < size, EFI_VOLUME_CORRUPTED));
    StoreText(name, stored);
    return EFI_SUCCESS;
}

EFI_STATUS WriteInitiatorName(AnyText name)
{
    char checked[kIscsiNameSize];
    TRY(StoreIscsiName(checked, name));
    size_t size = NarrowSize(checked);
    return InitiatorNameSet(nullptr, &size, checked);
}

} // namespace iscsi
