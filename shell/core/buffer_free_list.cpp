#include "shell/core/buffer_free_list.h"

namespace shell {
namespace {

constinit Array<PoolPtr<char16_t>> gLent;

} // namespace

const char16_t* AddBufferToFreeList(WideString text)
{
    PoolPtr<char16_t> buffer(text.Release());
    return buffer && gLent.Append(std::move(buffer)) ? gLent.Back().get() : nullptr;
}

BufferFreeScope::BufferFreeScope() : lentBefore_(gLent.Size()) {}

BufferFreeScope::~BufferFreeScope()
{
    gLent.Truncate(lentBefore_);
}

void FreeAllLentBuffers()
{
    gLent = {};
}

} // namespace shell
