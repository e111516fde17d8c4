// Simple Text Output: a screen of coloured characters with a cursor.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gSimpleTextOutputProtocolGuid =
    "387477c2-69c7-11d2-8e39-00a0c969723b"_guid;

// A background takes only the first eight.
enum EFI_TEXT_COLOR : uint8_t {
    EFI_BLACK,
    EFI_BLUE,
    EFI_GREEN,
    EFI_CYAN,
    EFI_RED,
    EFI_MAGENTA,
    EFI_BROWN,
    EFI_LIGHTGRAY,
    EFI_DARKGRAY,
    EFI_LIGHTBLUE,
    EFI_LIGHTGREEN,
    EFI_LIGHTCYAN,
    EFI_LIGHTRED,
    EFI_LIGHTMAGENTA,
    EFI_YELLOW,
    EFI_WHITE,
};

constexpr size_t TextAttribute(size_t foreground, size_t background)
{
    return foreground | background << 4;
}

constexpr size_t ForegroundOf(size_t attribute)
{
    return attribute & 0x0F;
}

constexpr size_t BackgroundOf(size_t attribute)
{
    return attribute >> 4 & 0x07;
}

struct SIMPLE_TEXT_OUTPUT_MODE {
    int32_t MaxMode;
    int32_t Mode;
    int32_t Attribute;
    int32_t CursorColumn;
    int32_t CursorRow;
    bool CursorVisible;
};

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gSimpleTextOutputProtocolGuid;
    using SELF = EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

    EFI_STATUS (*Reset)(SELF* self, bool extendedVerification);
    EFI_STATUS (*OutputString)(SELF* self, const char16_t* text);
    EFI_STATUS (*TestString)(SELF* self, const char16_t* text);
    EFI_STATUS (*QueryMode)(SELF* self, size_t mode, size_t* columns, size_t* rows);
    EFI_STATUS (*SetMode)(SELF* self, size_t mode);
    EFI_STATUS (*SetAttribute)(SELF* self, size_t attribute);
    EFI_STATUS (*ClearScreen)(SELF* self);
    EFI_STATUS (*SetCursorPosition)(SELF* self, size_t column, size_t row);
    EFI_STATUS (*EnableCursor)(SELF* self, bool visible);
    SIMPLE_TEXT_OUTPUT_MODE* Mode;
};
static_assert(sizeof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL) == 80);
