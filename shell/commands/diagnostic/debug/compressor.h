// The encoder of the UEFI compression algorithm.
#pragma once

#include "base/pool.h"

namespace shell::debug1 {

// The size of the whole stream. What does not fit the destination is dropped, so a run without any
// room measures it.
Result<size_t> CompressUefiStream(Bytes source, MutableBytes destination);

} // namespace shell::debug1
