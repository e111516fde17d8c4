// What the Network image installs.
#pragma once

#include "uefi/types.h"

namespace standin::network {

EFI_STATUS InstallDeferredCalls();
EFI_STATUS InstallRandomNumbers();
EFI_STATUS InstallVirtioEntropyDriver();
EFI_STATUS InstallVirtioNicDriver();
EFI_STATUS InstallManagedNetworkDriver();

} // namespace standin::network
