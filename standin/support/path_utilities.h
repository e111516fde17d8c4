// The Device Path Utilities protocol.
#pragma once

#include "base/device_path.h"
#include "uefi/protocol/device_path_utilities.h"

namespace standin::support {

using PATH = EFI_DEVICE_PATH_PROTOCOL;

inline constexpr PATH kEndOfInstance = {END_DEVICE_PATH, END_INSTANCE_SUBTYPE, sizeof(PATH)};

extern EFI_DEVICE_PATH_UTILITIES_PROTOCOL gPathUtilities;

} // namespace standin::support
