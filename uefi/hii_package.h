// HII package lists and the packages in them.
#pragma once

#include "uefi/types.h"

using EFI_HII_HANDLE = void*;
using EFI_STRING_ID = uint16_t;

struct [[gnu::packed]] EFI_HII_PACKAGE_LIST_HEADER {
    EFI_GUID PackageListGuid;
    uint32_t PackageLength; // of the whole list
};
static_assert(sizeof(EFI_HII_PACKAGE_LIST_HEADER) == 20);

constexpr uint8_t EFI_HII_PACKAGE_TYPE_ALL = 0x00;
constexpr uint8_t EFI_HII_PACKAGE_TYPE_GUID = 0x01;
constexpr uint8_t EFI_HII_PACKAGE_FORMS = 0x02;
constexpr uint8_t EFI_HII_PACKAGE_STRINGS = 0x04;
constexpr uint8_t EFI_HII_PACKAGE_SIMPLE_FONTS = 0x07;
constexpr uint8_t EFI_HII_PACKAGE_DEVICE_PATH = 0x08;
constexpr uint8_t EFI_HII_PACKAGE_END = 0xDF;
constexpr uint8_t EFI_HII_PACKAGE_TYPE_SYSTEM_BEGIN = 0xE0;

struct [[gnu::packed]] EFI_HII_PACKAGE_HEADER {
    uint32_t LengthAndType;

    static constexpr EFI_HII_PACKAGE_HEADER Make(uint8_t type, size_t length)
    {
        return {static_cast<uint32_t>(length) | uint32_t{type} << 24};
    }
    constexpr uint32_t Length() const { return LengthAndType & 0xFFFFFF; } // with this header
    constexpr uint8_t Type() const { return LengthAndType >> 24; }
};
static_assert(sizeof(EFI_HII_PACKAGE_HEADER) == 4);

// Within a text: the characters that follow take one column, or two.
constexpr char16_t NARROW_CHAR = 0xFFF0;
constexpr char16_t WIDE_CHAR = 0xFFF1;

// Follows the header of a simple-font package. Then come the narrow glyphs, then the wide ones.
struct [[gnu::packed]] EFI_HII_SIMPLE_FONT_COUNTS {
    uint16_t NumberOfNarrowGlyphs;
    uint16_t NumberOfWideGlyphs;
};

struct [[gnu::packed]] EFI_NARROW_GLYPH {
    char16_t UnicodeWeight;
    uint8_t Attributes;
    uint8_t Rows[19]; // from the top; the highest bit is the leftmost pixel
};
static_assert(sizeof(EFI_NARROW_GLYPH) == 22);
