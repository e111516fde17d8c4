// The Level 2 commands: files, mappings, variables, the clock, drivers and reset.
#pragma once

#include "shell/commands/frame/command.h"
#include "shell/commands/standard/level2/messages.h"

namespace shell::level2 {

extern const COMMAND kAttrib, kCd, kCp, kDate, kLoad, kLs, kMap, kMkdir, kMv, kParse, kReset, kRm,
    kSetVariable, kTime, kTimezone, kVol;

// For work that goes on after a failure, and ends with the first.
inline void KeepFirstFailure(EFI_STATUS& result, EFI_STATUS status)
{
    if (!IsError(result))
        result = status;
}

} // namespace shell::level2
