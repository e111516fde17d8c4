// Making an ASCII file look like one in UCS-2.
#pragma once

#include "shell/support/shell_file.h"

namespace shell {

// Reads give a byte-order mark in front of the first character. Positions and sizes stay those of
// the inner file, which is closed with the wrapper.
Result<ShellFile> CreateConvertingFile(ShellFile inner);

} // namespace shell
