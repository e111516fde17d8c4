#include "base/pool.h"

void* PoolAllocZeroed(size_t size)
{
    void* buffer = PoolAlloc(size);
    return buffer ? ClearBytes(buffer, size) : nullptr;
}

void* PoolDup(size_t size, const void* source)
{
    void* buffer = PoolAlloc(size);
    return buffer ? MoveBytes(buffer, source, size) : nullptr;
}

void* PoolResize(size_t oldSize, size_t newSize, void* oldBuffer)
{
    void* buffer = PoolAllocZeroed(newSize);
    if (buffer && oldBuffer) {
        CopyBytes(MutableBytesAt(buffer, newSize), BytesAt(oldBuffer, oldSize));
        PoolRelease(oldBuffer);
    }
    return buffer;
}
