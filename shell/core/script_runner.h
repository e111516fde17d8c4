// Running a script file, line by line.
#pragma once

#include "base/text.h"

namespace shell {

// `commandLine` is the line that called the script, with its arguments. A line that fails ends the
// script, but not with an error. `exitCode` is written only by an `exit /b`.
EFI_STATUS RunScriptFile(WideView path, WideView commandLine, EFI_STATUS& exitCode);

} // namespace shell
