// Finding the address of a target that is known by its host name.
#pragma once

#include "base/result.h"
#include "network/iscsi/settings/attempt_record.h"

namespace iscsi {

// Asks the adapter's name servers, in the attempt's IP version and from its address.
Result<IP_ADDRESS> ResolveTarget(EFI_HANDLE controller, const ISCSI_ATTEMPT_RECORD& attempt,
                                 NarrowView hostName);

} // namespace iscsi
