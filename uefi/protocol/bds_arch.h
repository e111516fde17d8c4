// PI's Boot Device Selection architectural protocol: where the DXE core goes after dispatching.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gBdsArchProtocolGuid = "665e3ff6-46cc-11d4-9a38-0090273fc14d"_guid;

struct EFI_BDS_ARCH_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gBdsArchProtocolGuid;

    void (*Entry)(EFI_BDS_ARCH_PROTOCOL* self);
};
