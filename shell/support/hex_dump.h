// Bytes as lines of sixteen: "00000010: 48 69 00 ...  *Hi.*".
#pragma once

#include "base/pool_string.h"

namespace shell {

// `offset` is the number shown for the first byte.
void HexDumpToConsole(size_t indent, size_t offset, Bytes data);
WideString& HexDumpToString(WideString& text, size_t indent, size_t offset, Bytes data);

} // namespace shell
