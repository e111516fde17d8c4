// Component Name: readable names of a driver and of the controllers it manages.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gComponentNameProtocolGuid = "107a772c-d5e1-11d4-9a46-0090273fc14d"_guid;
inline constexpr EFI_GUID gComponentName2ProtocolGuid = "6a7a5cff-e8d9-4f70-bada-75ab3025ce14"_guid;

// Both versions have this layout. The first lists ISO 639-2 codes ("engfra"), the second RFC 4646
// codes ("en;fr").
struct EFI_COMPONENT_NAME_PROTOCOL {
    using SELF = EFI_COMPONENT_NAME_PROTOCOL;

    EFI_STATUS (*GetDriverName)(SELF* self, const char* language, const char16_t** name);
    EFI_STATUS(*GetControllerName)
    (SELF* self, EFI_HANDLE controller, EFI_HANDLE child, const char* language,
     const char16_t** name);
    const char* SupportedLanguages;
};
static_assert(sizeof(EFI_COMPONENT_NAME_PROTOCOL) == 24);

using EFI_COMPONENT_NAME2_PROTOCOL = EFI_COMPONENT_NAME_PROTOCOL;
