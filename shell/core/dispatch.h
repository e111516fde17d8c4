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

// What became of a line or of one of its commands.
struct COMMAND_OUTCOME {
    // A status alone is the shell's, and the command said nothing.
    constexpr COMMAND_OUTCOME(EFI_STATUS status = EFI_SUCCESS) : Status(status) {}

    // What the command said, and whether "lasterror" is to tell it.
    static constexpr COMMAND_OUTCOME Verdict(EFI_STATUS commandStatus, bool tellsLastError)
    {
        COMMAND_OUTCOME outcome;
        outcome.CommandStatus = commandStatus;
        outcome.TellsLastError = tellsLastError;
        return outcome;
    }

    // The shell could not run it, and that failure is the line's verdict too.
    static constexpr COMMAND_OUTCOME Refused(EFI_STATUS status)
    {
        COMMAND_OUTCOME outcome = Verdict(status, true);
        outcome.Status = status;
        return outcome;
    }

    // The code that a script exits with: "lasterror" tells it as it is, high bit and all.
    static constexpr COMMAND_OUTCOME ExitCode(uint64_t code)
    {
        COMMAND_OUTCOME outcome = Verdict(static_cast<EFI_STATUS>(code), true);
        outcome.TellsExactly = true;
        return outcome;
    }

    // Whether the shell could run it. An error has been told on the console, and stops a script.
    EFI_STATUS Status;
    // The command's own verdict. Once the line has ended, the shell's status where the command
    // said nothing.
    EFI_STATUS CommandStatus = EFI_SUCCESS;
    // The line sets "lasterror" to the verdict when it ends, and then clears this.
    bool TellsLastError = false;
    // Whether it tells the verdict unchanged, rather than as a command's status.
    bool TellsExactly = false;
};

COMMAND_OUTCOME RunCommandLine(WideView line, PIPE_PART part = PIPE_PART::Whole);

// Ends what ran for a line, or in its place: sets "lasterror" if the outcome is to tell it, and
// gives the outcome with the shell's status as the verdict where the command said nothing.
COMMAND_OUTCOME EndLine(COMMAND_OUTCOME outcome);

// One pass of the read loop.
EFI_STATUS ReadAndRunOneLine();

void PrintPrompt();

// Prints that the word is not recognized; "lasterror" is to tell EFI_NOT_FOUND.
COMMAND_OUTCOME ReportUnknownCommand(WideView word);

} // namespace shell
