// The HII package that holds the texts of one language.
#pragma once

#include "uefi/hii_package.h"

// Then the language's tag in ASCII, and at StringInfoOffset the blocks.
struct [[gnu::packed]] EFI_HII_STRING_PACKAGE_HDR {
    EFI_HII_PACKAGE_HEADER Header;
    uint32_t HdrSize;
    uint32_t StringInfoOffset;
    char16_t LanguageWindow[16];
    EFI_STRING_ID LanguageName;
};
static_assert(sizeof(EFI_HII_STRING_PACKAGE_HDR) == 46);

// A block begins with its type. Texts are numbered from 1 in the order of their blocks.
enum EFI_HII_STRING_BLOCK : uint8_t {
    EFI_HII_SIBT_END = 0x00,
    EFI_HII_SIBT_STRING_SCSU = 0x10, // a text in SCSU, with its NUL byte
    EFI_HII_SIBT_STRING_UCS2 = 0x14, // a text with its NUL
    EFI_HII_SIBT_SKIP2 = 0x21,       // a 16-bit count of unused ids
    EFI_HII_SIBT_SKIP1 = 0x22,       // an 8-bit one
};
