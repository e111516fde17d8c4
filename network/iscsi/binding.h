// The driver's two bindings, one for each IP version, and its names.
#pragma once

#include "uefi/types.h"

namespace iscsi {

// Both or neither.
EFI_STATUS InstallBindings();

// Stops the driver everywhere. A disk that is in use gives an error.
EFI_STATUS DisconnectAdapters();

EFI_STATUS UninstallBindings();

} // namespace iscsi
