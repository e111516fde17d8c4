// The shell's life: start-up, the read-and-run loop and the teardown.
#pragma once

#include "uefi/types.h"

namespace shell {

// The code of a request to leave, or the failure that ended the shell.
EFI_STATUS ShellMain();

} // namespace shell
