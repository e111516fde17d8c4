// The root path of RFC 4173: "iscsi:<server>:<protocol>:<port>:<LUN>:<target name>".
#pragma once

#include "network/iscsi/settings/attempt_record.h"

namespace iscsi {

// Sets the attempt's target, or nothing. EFI_NOT_FOUND when the path is not an iSCSI one.
EFI_STATUS ParseRootPath(NarrowView text, ISCSI_ATTEMPT_RECORD& attempt);

} // namespace iscsi
