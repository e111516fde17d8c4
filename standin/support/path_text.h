// Device paths to text and back. What cannot be converted gives null.
#pragma once

#include "uefi/protocol/device_path_text.h"

namespace standin::support {

extern EFI_DEVICE_PATH_TO_TEXT_PROTOCOL gToText;
extern EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL gFromText;

} // namespace standin::support
