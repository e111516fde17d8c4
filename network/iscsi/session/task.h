// One SCSI command, from its PDU to its status. Data moves between TCP and the caller's buffers
// without a copy.
#pragma once

#include "network/iscsi/session/session.h"
#include "uefi/protocol/ext_scsi_pass_thru.h"

namespace iscsi {

using SCSI_REQUEST = EFI_EXT_SCSI_PASS_THRU_SCSI_REQUEST_PACKET;

// EFI_NOT_READY while the target takes no commands. EFI_BAD_BUFFER_SIZE when it wanted to move more
// than the request allowed; the request's lengths then say how much, and so exceed its buffers.
EFI_STATUS ExecuteScsiCommand(ISCSI_SESSION& session, SCSI_REQUEST& request, const LUN& lun);

} // namespace iscsi
