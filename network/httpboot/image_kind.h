// What a boot file is, and how one that is a disk becomes one.
#pragma once

#include "base/device_path.h"
#include "network/httpboot/headers.h"
#include "network/httpboot/url.h"

namespace httpboot {

enum class IMAGE_KIND { Efi, Cd, Disk, Unknown };

constexpr bool IsFileSystem(IMAGE_KIND kind)
{
    return kind == IMAGE_KIND::Cd || kind == IMAGE_KIND::Disk;
}

// By its content type, or else by the end of its path. EFI_NOT_FOUND when neither tells.
Result<IMAGE_KIND> DetermineImageKind(const URL_PARSE_RESULT& url, Headers headers);

// For a kind that IsFileSystem. The memory stays the caller's.
EFI_STATUS RegisterImageAsRamDisk(Bytes image, IMAGE_KIND kind, DpView parent);

} // namespace httpboot
