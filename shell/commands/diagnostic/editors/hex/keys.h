// What hexedit's editing and movement keys do to the image and the cursor.
#pragma once

#include "uefi/protocol/simple_text_input.h"

namespace shell::debug1 {

// 0 to 15, or -1 for what is no hexadecimal digit.
int HexDigitValue(char16_t character);

// A key without modifiers whose scan code is at most Page Down.
EFI_STATUS HexKeyDispatch(const EFI_INPUT_KEY& key);

} // namespace shell::debug1
