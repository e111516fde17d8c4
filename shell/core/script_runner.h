// Running a script file, line by line.
#pragma once

#include "shell/core/dispatch.h"

namespace shell {

// `commandLine` is the line that called the script, with its arguments. A line that fails ends the
// script, but not with an error. The verdict is the code of an `exit /b`, which "lasterror" tells
// already.
COMMAND_OUTCOME RunScriptFile(WideView path, WideView commandLine);

} // namespace shell
