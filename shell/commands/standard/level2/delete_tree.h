// Deleting a file or a tree: what `rm` does, and `mv` with what it has copied to another volume.
#pragma once

#include "shell/support/file_list.h"

namespace shell::level2 {

// A move must not leave half of its source.
enum class ON_BREAK : bool { Stop, Finish };

// The entry is open for writing, and loses its handle. Unless `quiet`, it tells what it deletes and
// asks about each directory that is not empty; "No" gives EFI_ABORTED. It stops at the first
// failure, which it reports.
EFI_STATUS DeleteTree(EFI_SHELL_FILE_INFO& entry, bool quiet, ON_BREAK onBreak);

} // namespace shell::level2
