// Editing one line on the console, with history, completion and the page keys.
#pragma once

#include <span>

#include "base/result.h"

namespace shell {

// Starts at the cursor and ends with Enter. Gives the length; a NUL follows the line. The line
// fits the screen below its start, less one row; when characters were typed beyond that, it is
// EFI_BAD_BUFFER_SIZE, and the line stays in the history.
Result<size_t> ReadLineFromConsole(std::span<char16_t> buffer);

} // namespace shell
