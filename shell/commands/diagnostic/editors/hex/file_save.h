// Reading a whole file, and replacing one without risking its old contents.
#pragma once

#include "base/pool.h"
#include "base/pool_string.h"
#include "base/result.h"

namespace shell::debug1 {

// A file that does not exist yet reads as empty, once a file of that name has proved that it can
// be created (it is deleted again). A directory is EFI_INVALID_PARAMETER; a file that gives fewer
// bytes than it claims is EFI_LOAD_ERROR.
Result<PoolArray<uint8_t>> LoadWholeFile(WideView name, bool& readOnly);

// Writes `contents` to a new file beside `name`, and only once all of it is written, flushed and
// closed does that file take the name, and the attributes of the file it replaces. Any failure
// leaves the old file as it was, and sets the status message.
EFI_STATUS ReplaceFileContents(WideView name, Bytes contents);

} // namespace shell::debug1
