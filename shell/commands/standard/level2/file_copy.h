// Copying files and trees: what `cp` does, and `mv` between two volumes.
#pragma once

#include "shell/commands/standard/level2/paths.h"
#include "shell/support/prompt.h"

namespace shell::level2 {

struct DESTINATION {
    WideString Name; // in full
    bool Exists = false;
    bool IsDirectory = false;
    bool IsReadOnly = false;

    Result<WideString> NameFor(const EFI_SHELL_FILE_INFO& source) const;
};

// The last of several operands, which may be a pattern with one match; else the current directory.
// `noCurrentDirectory` is the complaint about a name that needs one.
Result<DESTINATION> ResolveDestination(const Call& call, Msg noCurrentDirectory);

// All operands but the destination.
Words SourcePatterns(const Call& call);

// Asks, unless "All" was answered before. False for "No", EFI_ABORTED for "Cancel".
Result<bool> MayOverwrite(PROMPT_ANSWER& remembered);

// The full names that a copy made where nothing stood, in the order it made them, so that a move
// that fails can take away its own work and nothing else.
using MADE = Array<WideString>;

struct COPY_MODE {
    bool Quiet = false; // neither tells nor asks
    PROMPT_ANSWER Remembered = AnswerNone;
    MADE* Made = nullptr; // when the caller keeps count
};

// Copies a file, or a directory with all below it, to a full name that lies outside the source. It
// reports its failure; after a break it gives EFI_ABORTED. A name goes on the mode's record before
// it is made, so that a file the copy stopped in halfway is on it too.
EFI_STATUS CopySingleFile(const Call& call, const EFI_SHELL_FILE_INFO& source,
                          const WideString& destination, COPY_MODE& mode);

} // namespace shell::level2
