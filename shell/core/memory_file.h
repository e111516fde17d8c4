// A file in pool memory, which carries a pipe's text from one command to the next.
#pragma once

#include "shell/support/shell_file.h"

namespace shell {

// It is written with UCS-2, and keeps that behind a byte-order mark or else turns it into ASCII.
// A write ends the file.
Result<ShellFile> CreateMemoryFile(bool unicode);

} // namespace shell
