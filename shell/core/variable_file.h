// A shell variable as a file.
#pragma once

#include "shell/support/shell_file.h"

namespace shell {

// It has no position: every read gives a byte-order mark and the whole value, and writes append.
// Closing it takes one line end off what was written.
Result<ShellFile> CreateVariableFile(WideView name);

// EFI_INVALID_PARAMETER for a variable that is non-volatile or read-only.
EFI_STATUS CheckVariableTakesOutput(WideView name);

} // namespace shell
