// The stored forms of the boot manager's load options and hot keys.
#pragma once

#include "uefi/types.h"

constexpr uint32_t LOAD_OPTION_ACTIVE = 0x0001;
constexpr uint32_t LOAD_OPTION_FORCE_RECONNECT = 0x0002;
constexpr uint32_t LOAD_OPTION_HIDDEN = 0x0008;
constexpr uint32_t LOAD_OPTION_CATEGORY = 0x1F00;
constexpr uint32_t LOAD_OPTION_CATEGORY_BOOT = 0x0000;
constexpr uint32_t LOAD_OPTION_CATEGORY_APP = 0x0100;

// The description, the list of paths and the optional data follow.
struct [[gnu::packed]] EFI_LOAD_OPTION {
    uint32_t Attributes;
    uint16_t FilePathListLength;
};
static_assert(sizeof(EFI_LOAD_OPTION) == 6);

// Up to three EFI_INPUT_KEYs follow.
struct [[gnu::packed]] EFI_KEY_OPTION {
    static constexpr unsigned kModifierShift = 8; // shift, control, alt, logo, menu, system request
    static constexpr unsigned kKeyCountShift = 30;

    uint32_t KeyData;
    uint32_t BootOptionCrc;
    uint16_t BootOption;
};
static_assert(sizeof(EFI_KEY_OPTION) == 10);

constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_KEY = 0x0001;
constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_APP = 0x0002;
constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_SYSPREP = 0x0010;
constexpr uint32_t EFI_BOOT_OPTION_SUPPORT_COUNT = 0x0300;
