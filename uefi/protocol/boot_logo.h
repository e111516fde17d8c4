// Boot Logo: tells the firmware which picture is on the screen; a null one says that none is.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gBootLogoProtocolGuid = "cdea2bd3-fc25-4c1c-b97c-b31186064990"_guid;

struct BOOT_LOGO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gBootLogoProtocolGuid;

    EFI_STATUS(*SetBootLogo)
    (BOOT_LOGO_PROTOCOL* self, const void* pixels, size_t x, size_t y, size_t width, size_t height);
};
