// The Level 1 commands: the control flow of scripts.
#pragma once

#include "shell/commands/frame/command.h"
#include "shell/commands/standard/level1/messages.h"

namespace shell::level1 {

extern const COMMAND kElse, kEndfor, kEndif, kExit, kFor, kGoto, kIf, kShift, kStall;

// A command that has a syntax of its own, and leaves "lasterror" for the script to test.
constexpr COMMAND Keyword(const char16_t* name, MESSAGE_ID help, EFI_STATUS (*run)(const Call&))
{
    return {
        .Name = name, .Help = help, .ReadsOwnWords = true, .CanAffectLastError = false, .Run = run};
}

} // namespace shell::level1
