// Replacing a file so that a failure leaves the old one as it was, or else a whole copy of the new:
// the new contents go into a spare file beside it, which takes the old one's place only once it is
// whole.
#pragma once

#include "base/function_ref.h"
#include "base/pool_string.h"
#include "base/result.h"
#include "shell/support/file_handle.h"

namespace shell {

// Where a replacement stopped.
enum class REPLACE_STEP : uint8_t {
    None,
    OldIsDirectory, // EFI_ACCESS_DENIED
    OldStays,       // read-only, or not to be written: EFI_ACCESS_DENIED before anything is written
    CreateSpare,    // no free name beside it, or it could not be made
    WriteSpare,     // the status of `write`, or of closing the spare
    PutInPlace,     // the old file or the spare would not go: EFI_ACCESS_DENIED
};

using REPLACE_RESULT = STEP_RESULT<REPLACE_STEP>;

// Makes `name` hold what `write` puts into the file it is given, keeping the old file's attributes.
// A read-only old file is refused before `write` is called. A failure comes with its step, and
// the old file is there as it was with no spare beside it; only when the old file went and the
// spare would not take its name does the spare stay, as the one copy.
REPLACE_RESULT ReplaceFileSafely(WideView name, FunctionRef<EFI_STATUS(SHELL_FILE_HANDLE)> write);

} // namespace shell
