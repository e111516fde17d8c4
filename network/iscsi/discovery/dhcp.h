// Filling in an attempt from DHCP: the initiator's address, the name servers and the target.
#pragma once

#include "network/iscsi/settings/attempt_record.h"

namespace iscsi {

// In the attempt's IP version, on an adapter that has a link. Over IPv6 the address is the stack's
// own affair.
EFI_STATUS RunDhcpForAttempt(EFI_HANDLE controller, ISCSI_ATTEMPT_RECORD& attempt);

} // namespace iscsi
