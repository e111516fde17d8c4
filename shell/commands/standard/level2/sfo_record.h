// Reading one line of standard-format output: Table,"field","field".
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell::level2 {

// The value without its quotes and escapes. Column 1 is the table's name. EFI_END_OF_FILE for the
// column just behind the last, EFI_NOT_FOUND for any other that is not there.
Result<WideString> ColumnOfRecord(WideView record, uint64_t column);

} // namespace shell::level2
