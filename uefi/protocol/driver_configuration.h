// Driver Configuration: setting, checking and resetting the options of a driver's controllers.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDriverConfigurationProtocolGuid =
    "107a772b-d5e1-11d4-9a46-0090273fc14d"_guid;
inline constexpr EFI_GUID gDriverConfiguration2ProtocolGuid =
    "bfd7dc1d-24f1-40d9-82e7-2e09bb6b4ebe"_guid;

enum EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED : uint32_t {
    EfiDriverConfigurationActionNone,
    EfiDriverConfigurationActionStopController,
    EfiDriverConfigurationActionRestartController,
    EfiDriverConfigurationActionRestartPlatform,
};

// Both versions have this layout. The first lists ISO 639-2 codes, the second RFC 4646 codes.
struct EFI_DRIVER_CONFIGURATION_PROTOCOL {
    using SELF = EFI_DRIVER_CONFIGURATION_PROTOCOL;
    using ACTION = EFI_DRIVER_CONFIGURATION_ACTION_REQUIRED;

    EFI_STATUS(*SetOptions)
    (SELF* self, EFI_HANDLE controller, EFI_HANDLE child, const char* language,
     ACTION* actionRequired);
    EFI_STATUS (*OptionsValid)(SELF* self, EFI_HANDLE controller, EFI_HANDLE child);
    EFI_STATUS(*ForceDefaults)
    (SELF* self, EFI_HANDLE controller, EFI_HANDLE child, uint32_t defaultType,
     ACTION* actionRequired);
    const char* SupportedLanguages;
};
static_assert(sizeof(EFI_DRIVER_CONFIGURATION_PROTOCOL) == 32);
