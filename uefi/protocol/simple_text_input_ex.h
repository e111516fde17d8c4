// Simple Text Input Ex: keys with their shift state, and notification of chosen keys.
#pragma once

#include "uefi/protocol/simple_text_input.h"

inline constexpr EFI_GUID gSimpleTextInputExProtocolGuid =
    "dd9e7534-7762-4698-8c14-f58517a625aa"_guid;

constexpr uint32_t EFI_SHIFT_STATE_VALID = 0x80000000;
constexpr uint32_t EFI_RIGHT_SHIFT_PRESSED = 0x001;
constexpr uint32_t EFI_LEFT_SHIFT_PRESSED = 0x002;
constexpr uint32_t EFI_RIGHT_CONTROL_PRESSED = 0x004;
constexpr uint32_t EFI_LEFT_CONTROL_PRESSED = 0x008;
constexpr uint32_t EFI_RIGHT_ALT_PRESSED = 0x010;
constexpr uint32_t EFI_LEFT_ALT_PRESSED = 0x020;
constexpr uint32_t EFI_RIGHT_LOGO_PRESSED = 0x040;
constexpr uint32_t EFI_LEFT_LOGO_PRESSED = 0x080;
constexpr uint32_t EFI_MENU_KEY_PRESSED = 0x100;
constexpr uint32_t EFI_SYS_REQ_PRESSED = 0x200;

constexpr uint8_t EFI_TOGGLE_STATE_VALID = 0x80;

struct EFI_KEY_STATE {
    uint32_t KeyShiftState;
    uint8_t KeyToggleState;
};

struct EFI_KEY_DATA {
    EFI_INPUT_KEY Key;
    EFI_KEY_STATE KeyState;
};
static_assert(sizeof(EFI_KEY_DATA) == 12);

using EFI_KEY_NOTIFY_FUNCTION = EFI_STATUS (*)(EFI_KEY_DATA* key);

struct EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gSimpleTextInputExProtocolGuid;
    using SELF = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL;

    EFI_STATUS (*Reset)(SELF* self, bool extendedVerification);
    EFI_STATUS (*ReadKeyStrokeEx)(SELF* self, EFI_KEY_DATA* key);
    EFI_EVENT WaitForKeyEx;
    EFI_STATUS (*SetState)(SELF* self, const uint8_t* toggleState);
    EFI_STATUS(*RegisterKeyNotify)
    (SELF* self, const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION notify, void** notifyHandle);
    EFI_STATUS (*UnregisterKeyNotify)(SELF* self, void* notifyHandle);
};
static_assert(sizeof(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL) == 48);
