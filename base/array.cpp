#include "base/array.h"

bool GrowPlainArray(void*& data, size_t size, size_t& capacity, size_t wanted, size_t elementSize)
{
    const size_t grown = std::max({wanted, 2 * capacity, kArraySmallestBytes / elementSize});
    const std::optional<size_t> bytes = CheckedMultiply(grown, elementSize);
    void* moved = bytes ? PoolAlloc(*bytes) : nullptr;
    if (!moved)
        return false;
    MoveBytes(moved, data, size * elementSize);
    PoolRelease(std::exchange(data, moved));
    capacity = grown;
    return true;
}
