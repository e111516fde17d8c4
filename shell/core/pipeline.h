// Commands joined by '|' or, for ASCII, by '|a'. Each runs to its end before the next one starts.
#pragma once

#include "base/text.h"
#include "shell/core/dispatch.h"
#include "uefi/protocol/shell.h"

namespace shell {

// What a pipe gives the command that runs now, as its standard streams. Either may be null.
struct PIPE_STATE {
    SHELL_FILE_HANDLE PipeOutput;
    SHELL_FILE_HANDLE PipeInput;
};

// The line must hold an unquoted '|'. The verdict is that of the last command that ran. Its
// commands are looked for before any runs, unless that was done already.
COMMAND_OUTCOME RunPipeline(WideView line, bool commandsFound);

} // namespace shell
