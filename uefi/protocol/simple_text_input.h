// Simple Text Input: keys without their shift state.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gSimpleTextInputProtocolGuid =
    "387477c1-69c7-11d2-8e39-00a0c969723b"_guid;

enum EFI_SCAN_CODE : uint16_t {
    SCAN_NULL,
    SCAN_UP,
    SCAN_DOWN,
    SCAN_RIGHT,
    SCAN_LEFT,
    SCAN_HOME,
    SCAN_END,
    SCAN_INSERT,
    SCAN_DELETE,
    SCAN_PAGE_UP,
    SCAN_PAGE_DOWN,
    SCAN_F1,
    SCAN_F2,
    SCAN_F3,
    SCAN_F4,
    SCAN_F5,
    SCAN_F6,
    SCAN_F7,
    SCAN_F8,
    SCAN_F9,
    SCAN_F10,
    SCAN_F11,
    SCAN_F12,
    SCAN_ESC,
};
static_assert(SCAN_F1 == 0x0B && SCAN_ESC == 0x17);

// The control characters that a key's UnicodeChar may hold.
enum EFI_CONTROL_CHARACTER : char16_t {
    CHAR_NULL = 0x00,
    CHAR_BACKSPACE = 0x08,
    CHAR_TAB = 0x09,
    CHAR_LINEFEED = 0x0A,
    CHAR_CARRIAGE_RETURN = 0x0D,
};

struct EFI_INPUT_KEY {
    uint16_t ScanCode;
    char16_t UnicodeChar;

    constexpr bool operator==(const EFI_INPUT_KEY&) const = default;
};

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gSimpleTextInputProtocolGuid;

    EFI_STATUS (*Reset)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, bool extendedVerification);
    EFI_STATUS (*ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key);
    EFI_EVENT WaitForKey;
};
static_assert(sizeof(EFI_SIMPLE_TEXT_INPUT_PROTOCOL) == 24);
