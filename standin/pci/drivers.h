// The drivers of the Pci image.
#pragma once

#include "uefi/types.h"

namespace standin::pci {

EFI_STATUS InstallBusDriver();
EFI_STATUS InstallVgaDriver();

} // namespace standin::pci
