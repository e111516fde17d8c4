// The initiator's own iSCSI name, which lives in the variable "I_NAME".
#pragma once

#include "base/format.h"
#include "network/iscsi/settings/attempt_record.h"
#include "uefi/protocol/iscsi_initiator_name.h"

namespace iscsi {

extern const EFI_ISCSI_INITIATOR_NAME_PROTOCOL gInitiatorNameProtocol;

// The field is empty after a failure.
EFI_STATUS ReadInitiatorName(char (&name)[kIscsiNameSize]);
EFI_STATUS WriteInitiatorName(AnyText name);

} // namespace iscsi
