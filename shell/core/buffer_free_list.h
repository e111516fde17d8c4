// The texts that the Shell protocol lends out, which last until their command line has finished.
#pragma once

#include "base/pool_string.h"

namespace shell {

// Null for a missing text, or without memory.
const char16_t* AddBufferToFreeList(WideString text);

// Frees, when it ends, what was lent since it began.
class [[nodiscard]] BufferFreeScope {
public:
    BufferFreeScope();
    BufferFreeScope(const BufferFreeScope&) = delete;
    ~BufferFreeScope();

private:
    size_t lentBefore_;
};

// For the shell's end: also what was lent outside any scope.
void FreeAllLentBuffers();

} // namespace shell
