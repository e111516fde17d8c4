// Connecting the devices that the console variables name.
#pragma once

#include "uefi/types.h"

namespace shell::driver1 {

// Tries all six variables. EFI_DEVICE_ERROR when one of them is missing or leads to no device.
EFI_STATUS ConnectAllConsoles();

} // namespace shell::driver1
