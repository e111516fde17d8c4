// Form Browser 2: showing a form set, and reaching the answers that are not yet saved.
#pragma once

#include "uefi/protocol/hii_config_access.h"

inline constexpr EFI_GUID gFormBrowser2ProtocolGuid = "b9d4c360-bcfb-4f9b-9298-53c136982258"_guid;
inline constexpr EFI_GUID gFormBrowserExtensionProtocolGuid =
    "a770c357-b693-4e6d-a6cf-d21c728e550b"_guid;

struct EFI_SCREEN_DESCRIPTOR;

struct EFI_FORM_BROWSER2_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gFormBrowser2ProtocolGuid;
    using SELF = EFI_FORM_BROWSER2_PROTOCOL;

    EFI_STATUS(*SendForm)
    (SELF* self, const EFI_HII_HANDLE* handles, size_t handleCount, const EFI_GUID* formSet,
     EFI_FORM_ID form, const EFI_SCREEN_DESCRIPTOR* dimensions,
     EFI_BROWSER_ACTION_REQUEST* request);
    EFI_STATUS(*BrowserCallback)
    (SELF* self, size_t* size, char16_t* results, bool retrieve, const EFI_GUID* storeGuid,
     const char16_t* storeName);
};
static_assert(sizeof(EFI_FORM_BROWSER2_PROTOCOL) == 16);

// Of this protocol only one member is used.
struct FORM_BROWSER_EXTENSION_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gFormBrowserExtensionProtocolGuid;

    uint64_t Reserved[10];
    bool (*QueryResetRequired)();
};
static_assert(offsetof(FORM_BROWSER_EXTENSION_PROTOCOL, QueryResetRequired) == 80);
