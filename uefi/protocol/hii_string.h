// HII String: the texts of a package list, by id and language.
#pragma once

#include "uefi/hii_package.h"

inline constexpr EFI_GUID gHiiStringProtocolGuid = "0fd96974-23aa-4cdc-b9cb-98d17750322a"_guid;

struct EFI_FONT_INFO;

struct EFI_HII_STRING_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gHiiStringProtocolGuid;
    using SELF = EFI_HII_STRING_PROTOCOL;

    EFI_STATUS(*NewString)
    (SELF* self, EFI_HII_HANDLE list, EFI_STRING_ID* id, const char* language,
     const char16_t* languageName, const char16_t* text, const EFI_FONT_INFO* font);
    EFI_STATUS(*GetString)
    (SELF* self, const char* language, EFI_HII_HANDLE list, EFI_STRING_ID id, char16_t* text,
     size_t* size, EFI_FONT_INFO** font);
    EFI_STATUS(*SetString)
    (SELF* self, EFI_HII_HANDLE list, EFI_STRING_ID id, const char* language, const char16_t* text,
     const EFI_FONT_INFO* font);
    EFI_STATUS (*GetLanguages)(SELF* self, EFI_HII_HANDLE list, char* languages, size_t* size);
    EFI_STATUS(*GetSecondaryLanguages)
    (SELF* self, EFI_HII_HANDLE list, const char* primary, char* languages, size_t* size);
};
static_assert(sizeof(EFI_HII_STRING_PROTOCOL) == 40);
