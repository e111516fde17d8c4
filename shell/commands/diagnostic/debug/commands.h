// The Debug1 commands: a look at memory, devices and variables, and tools for binary files.
#pragma once

#include "shell/commands/diagnostic/debug/messages.h"
#include "shell/commands/frame/command.h"

namespace shell::debug1 {

extern const COMMAND kPci, kSmbiosView;
extern const COMMAND kComp, kDblk, kDmem, kDmpstore, kEficompress, kEfidecompress, kLoadpcirom,
    kMemmap, kMm, kMode, kSermode, kSetsize, kSetvar;

// The flag's value, or null when the flag is absent. Complains of a flag that lacks its value.
inline Result<const char16_t*> ValueOfFlag(const Call& call, const char16_t* flag)
{
    const char16_t* value = call.FlagValue(flag);
    if (!value && call.FlagPresent(flag))
        return call.Refuse(Msg::MissingValue, flag);
    return value;
}

} // namespace shell::debug1
