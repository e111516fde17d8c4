// The mapping text under which each open file was reached.
#pragma once

#include "base/text.h"
#include "uefi/protocol/shell.h"

namespace shell {

// Takes the place of what was remembered for the handle before.
EFI_STATUS RememberHandlePath(SHELL_FILE_HANDLE file, WideView path);

// Null for a handle that is not remembered. The text lasts until the handle is forgotten.
const char16_t* PathOfRememberedHandle(SHELL_FILE_HANDLE file);

// False when there was nothing to forget.
bool ForgetHandlePath(SHELL_FILE_HANDLE file);

void FreeRememberedPaths();

} // namespace shell
