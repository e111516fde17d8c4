// The screens that edit the boot and driver options, the consoles and the time-out.
#pragma once

#include "uefi/types.h"

namespace maintenance {

// For the image's IMAGE_LIBRARY list.
EFI_STATUS BootMaintenanceConstructor();
void BootMaintenanceDestructor();

} // namespace maintenance
