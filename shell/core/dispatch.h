// Turning a command line into work, and its result into "lasterror".
#pragma once

#include "base/pool_string.h"

namespace shell {

enum COMMAND_KIND : uint8_t {
    CommandKindInternal, // registered or dynamic
    CommandKindScript,
    CommandKindImage,
    CommandKindMapping, // "fs0:"
    CommandKindUnknown,
};

struct FOUND_COMMAND {
    COMMAND_KIND Kind;
    WideString Path; // of a script or an image
};

// What the first word of a line stands for.
FOUND_COMMAND FindCommand(const WideString& word);

// Where a line stands in a pipeline.
enum class PIPE_PART : uint8_t {
    Whole,
    Left, // one command, whose output a pipe takes
    Rest, // what follows a pipe; its commands were looked for with those of the whole pipeline
};

// The result tells whether the shell could run the line, and an error stops a script.
// `commandStatus` receives the command's own verdict.
EFI_STATUS RunCommandLine(WideView line, EFI_STATUS& commandStatus,
                          PIPE_PART part = PIPE_PART::Whole);
EFI_STATUS RunCommandLine(WideView line);

// One pass of the read loop.
EFI_STATUS ReadAndRunOneLine();

void PrintPrompt();
void SetLastErrorVariable(uint64_t status);

// Prints that the word is not recognized, and sets "lasterror".
void ReportUnknownCommand(WideView word);

} // namespace shell
