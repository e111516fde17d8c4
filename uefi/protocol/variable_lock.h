// Asking the firmware to make a variable read-only.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gVariableLockProtocolGuid = "cd3d0a05-9e24-437c-a891-1ee053db7638"_guid;

struct VARIABLE_LOCK_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gVariableLockProtocolGuid;

    EFI_STATUS(*RequestToLock)
    (VARIABLE_LOCK_PROTOCOL* self, const char16_t* name, const EFI_GUID* vendor);
};
