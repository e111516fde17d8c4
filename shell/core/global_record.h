// The state that the parts of the shell's core share.
#pragma once

#include "base/device_path.h"
#include "shell/core/startup_options.h"
#include "uefi/protocol/shell_parameters.h"

namespace shell {

class ConsoleLogger;
struct PIPE_STATE;

constexpr bool kPageBreakDefault = false;

// Scripts and pipes run inside each other on the stack.
constexpr size_t kMaxNesting = 64;

struct SHELL_GLOBAL_RECORD {
    EFI_SHELL_PARAMETERS_PROTOCOL* ShellParameters = nullptr;
    bool RootShell = false; // no other shell started this one
    SHELL_STARTUP_OPTIONS Options;

    // Where the shell's own image came from. Null when that is not known.
    DpOwner ImageDevicePath;
    DpOwner ImageFilePath;

    ConsoleLogger* Logger = nullptr;
    bool PageBreak = kPageBreakDefault;
    bool OutputPaused = false;       // set by a key notification
    bool KeysOwnedByProgram = false; // a full-screen program reads CTRL-S as a key of its own

    Array<WideString> History; // oldest first
    bool InsertMode = true;

    const PIPE_STATE* InnermostPipe = nullptr;
    size_t Nesting = 0;
};

inline constinit SHELL_GLOBAL_RECORD gShell;

} // namespace shell
