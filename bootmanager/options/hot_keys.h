// Sequences of keys that choose what to boot.
#pragma once

#include "bootmanager/options/load_option.h"
#include "uefi/protocol/simple_text_input_ex.h"

namespace boot {

constexpr size_t kMaxHotKeys = 3;

// Watches the console for the keys. Without a boot option they only signal HotKeyEvent.
EFI_STATUS RegisterHotKey(std::span<const EFI_KEY_DATA> keys, std::optional<uint16_t> bootOption);

// Signalled when a sequence is complete. Null before the first registration.
EFI_EVENT HotKeyEvent();

// The option that the first such sequence chose, once.
std::optional<LOAD_OPTION_RECORD> TakeHotKeyOption();

void StopHotKeyService();

} // namespace boot
