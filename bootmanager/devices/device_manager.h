// The screen that leads to the drivers' own forms, those of the network by adapter.
#pragma once

#include "uefi/types.h"

namespace device_manager {

// For the image's IMAGE_LIBRARY list.
EFI_STATUS DeviceManagerConstructor();
void DeviceManagerDestructor();

} // namespace device_manager
