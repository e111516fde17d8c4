// Authentication Information: the credentials that belong to a controller.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gAuthenticationInfoProtocolGuid =
    "7671d9d0-53db-4173-aa69-2327f21f0bc7"_guid;

struct EFI_AUTHENTICATION_INFO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gAuthenticationInfoProtocolGuid;
    using SELF = EFI_AUTHENTICATION_INFO_PROTOCOL;

    EFI_STATUS (*Get)(SELF* self, EFI_HANDLE controller, void** buffer);
    EFI_STATUS (*Set)(SELF* self, EFI_HANDLE controller, const void* buffer);
};
static_assert(sizeof(EFI_AUTHENTICATION_INFO_PROTOCOL) == 16);
