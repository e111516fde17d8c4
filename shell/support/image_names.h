// What to call a loaded image.
#pragma once

#include "base/device_path.h"
#include "base/pool_string.h"
#include "uefi/protocol/loaded_image.h"

namespace shell {

// From the user-interface section of the image's file. Missing for an image from anywhere else.
WideString ImageNameFromFirmwareVolume(const EFI_LOADED_IMAGE_PROTOCOL& image);

// The image's file path, without its device. Missing when the handle is no image.
WideString ImageFilePathText(EFI_HANDLE image);

// The first of the two that there is.
WideString ImageDisplayName(EFI_HANDLE image);

} // namespace shell
