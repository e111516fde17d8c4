// The walk that `type` and `touch` share: over every file that their arguments match.
#pragma once

#include "shell/commands/standard/level3/commands.h"
#include "shell/support/file_list.h"

namespace shell::level3 {

using FILE_ACTION = EFI_STATUS (*)(const Call& call, const EFI_SHELL_FILE_INFO& file);

// Wants at least one argument, and complains with `noMatch` about one that cannot be opened. After
// a failure it finishes the files of that argument and acts on no others.
EFI_STATUS ForEachMatchingFile(const Call& call, uint64_t openMode, Msg noMatch, FILE_ACTION act);

} // namespace shell::level3
