// The storage drivers, from the devices up. Each binds to what the one before it offers.
#pragma once

#include "uefi/types.h"

namespace standin::storage {

EFI_STATUS InstallVirtioDiskDriver();
EFI_STATUS InstallScsiDiskDriver();
EFI_STATUS InstallDiskIoDriver();
EFI_STATUS InstallPartitionDriver();
EFI_STATUS InstallFatDriver();

} // namespace standin::storage
