// Finding a command's manual page.
#pragma once

#include "uefi/types.h"

namespace shell {

// The member of the Shell protocol. It tries the command's own help, "name.man" along the path and
// at the root of the shell's device, and the strings of "name.efi". The caller frees the text.
EFI_STATUS GetHelpText(const char16_t* command, const char16_t* sections, char16_t** helpText);

} // namespace shell
