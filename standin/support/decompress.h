// The Decompress protocol. It needs no scratch memory, and trusts nothing in a stream.
#pragma once

#include "uefi/protocol/decompress.h"

namespace standin::support {

extern EFI_DECOMPRESS_PROTOCOL gDecompress;

} // namespace standin::support
