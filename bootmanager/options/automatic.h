// One boot option for each bootable device that is present.
#pragma once

#include "bootmanager/options/load_option.h"

namespace boot {

// Removable disks, fixed disks, file systems without blocks, then load-file drivers. The options
// have no numbers, and carry the mark of gAutoCreatedOptionGuid.
Result<LoadOptions> EnumerateBootableHandles();

// Deletes the automatic options whose device has gone or changed, and adds the missing ones at the
// end of the order. The user's options are left alone.
EFI_STATUS RefreshAutoBootOptions();

} // namespace boot
