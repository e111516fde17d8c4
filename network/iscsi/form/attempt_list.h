// Changing the attempts: always in the variables first, and then in the driver's list.
#pragma once

#include "network/iscsi/form/texts.h"
#include "network/iscsi/settings/global_data.h"

namespace iscsi {

// Makes a free slot's record an attempt of this adapter.
void AssignToNic(ISCSI_ATTEMPT_RECORD& attempt, const ISCSI_NIC_INFO& nic);

// A new attempt goes to the end of the order.
EFI_STATUS SaveAttempt(const ISCSI_ATTEMPT_RECORD& attempt);

// Their slots are free again. A session that came from one of them lives on.
EFI_STATUS DeleteAttempts(const AttemptOrder& unwanted);

// Those that are not named follow in their old order.
EFI_STATUS ApplyAttemptOrder(AttemptOrder order);

// Shows the warning if another attempt is enabled in the same way on the same adapter.
void WarnOfSharedNic(const ISCSI_ATTEMPT_RECORD& attempt, Msg warning);

} // namespace iscsi
