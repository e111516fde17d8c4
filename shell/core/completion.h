// Completing the file name at the end of a line.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

struct COMPLETION {
    size_t Start;            // from here on, the line gives way to a name
    Array<WideString> Names; // in directory order, quoted where they need it
};

// Behind "cd" only directories count. EFI_NOT_FOUND when no name fits.
Result<COMPLETION> CompleteFileName(WideView line);

} // namespace shell
