// The drivers of the Pci image.
#pragma once

#include "uefi/types.h"

namespace standin::pci {

EFI_STATUS InstallBusDriver();

} // namespace standin::pci
