// The screen that lists the boot options, and boots the one that the user picks.
#pragma once

#include "uefi/types.h"

namespace boot_menu {

// For the image's IMAGE_LIBRARY list.
EFI_STATUS BootManagerConstructor();
void BootManagerDestructor();

} // namespace boot_menu
