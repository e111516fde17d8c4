// What the shell runs before its first prompt.
#pragma once

#include "uefi/types.h"

namespace shell {

// The line that the shell was given, or else startup.nsh after a countdown.
EFI_STATUS RunStartupFileOrScript();

} // namespace shell
