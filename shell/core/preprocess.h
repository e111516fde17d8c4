// Rewriting a command line before it runs: aliases, variables and "-?".
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

// Fails only for want of memory.
Result<WideString> PreprocessCommandLine(WideView line);

} // namespace shell
