// A file that notes its first failed write, for output whose writers do not hear of failures: a
// command prints, and takes no notice of where the text went.
#pragma once

#include "shell/support/shell_file.h"

namespace shell {

// `failure` gets the status of the first write, flush or close that failed, and must outlive the
// file. Everything else is the inner file's, which is closed with the wrapper.
Result<ShellFile> CreateWatchedFile(ShellFile inner, EFI_STATUS& failure);

} // namespace shell
