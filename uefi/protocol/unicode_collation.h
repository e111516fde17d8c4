// Unicode Collation: comparing, matching and converting text without regard to case.
#pragma once

#include "uefi/types.h"

// Both versions have one layout; they differ in how SupportedLanguages is written.
inline constexpr EFI_GUID gUnicodeCollationProtocolGuid =
    "1d85cd7f-f43d-11d2-9a0c-0090273fc14d"_guid;
inline constexpr EFI_GUID gUnicodeCollation2ProtocolGuid =
    "a4c751fc-23ae-4c3e-92e9-4964cf63f349"_guid;

struct EFI_UNICODE_COLLATION_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gUnicodeCollation2ProtocolGuid;
    using SELF = EFI_UNICODE_COLLATION_PROTOCOL;

    intptr_t (*StriColl)(SELF* self, const char16_t* first, const char16_t* second);
    bool (*MetaiMatch)(SELF* self, const char16_t* text, const char16_t* pattern);
    void (*StrLwr)(SELF* self, char16_t* text);
    void (*StrUpr)(SELF* self, char16_t* text);
    void (*FatToStr)(SELF* self, size_t fatSize, const char* fat, char16_t* text);
    bool (*StrToFat)(SELF* self, const char16_t* text, size_t fatSize, char* fat);
    const char* SupportedLanguages;
};
static_assert(sizeof(EFI_UNICODE_COLLATION_PROTOCOL) == 56);
