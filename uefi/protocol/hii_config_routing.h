// HII Configuration Routing: carrying configuration strings between forms and their drivers.
#pragma once

#include "uefi/protocol/device_path.h"

inline constexpr EFI_GUID gHiiConfigRoutingProtocolGuid =
    "587e72d7-cc50-4f79-8209-ca291fc1a10f"_guid;

struct EFI_HII_CONFIG_ROUTING_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gHiiConfigRoutingProtocolGuid;
    using SELF = EFI_HII_CONFIG_ROUTING_PROTOCOL;

    EFI_STATUS(*ExtractConfig)
    (SELF* self, const char16_t* request, const char16_t** progress, char16_t** results);
    EFI_STATUS (*ExportConfig)(SELF* self, char16_t** results);
    EFI_STATUS (*RouteConfig)(SELF* self, const char16_t* configuration, const char16_t** progress);
    EFI_STATUS(*BlockToConfig)
    (SELF* self, const char16_t* request, const uint8_t* block, size_t blockSize,
     char16_t** configuration, const char16_t** progress);
    EFI_STATUS(*ConfigToBlock)
    (SELF* self, const char16_t* configuration, uint8_t* block, size_t* blockSize,
     const char16_t** progress);
    EFI_STATUS(*GetAltConfig)
    (SELF* self, const char16_t* configuration, const EFI_GUID* guid, const char16_t* name,
     const EFI_DEVICE_PATH_PROTOCOL* path, const uint16_t* altConfigId,
     char16_t** altConfiguration);
};
static_assert(sizeof(EFI_HII_CONFIG_ROUTING_PROTOCOL) == 48);
