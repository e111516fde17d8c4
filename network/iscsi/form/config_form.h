// The "iSCSI Configuration" form set, through which people and keywords manage the attempts.
#pragma once

#include "uefi/types.h"

namespace iscsi {

EFI_STATUS IscsiFormInstall();
EFI_STATUS IscsiFormUninstall();

// Makes the main page show the driver's list of attempts as it is now.
EFI_STATUS RefreshAttemptList();

} // namespace iscsi
