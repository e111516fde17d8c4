// Pool memory of a chosen type, and buffers whose size the firmware must first be asked for.
#pragma once

#include "base/dxe/tables.h"
#include "base/pool.h"

void* PoolAllocOfType(EFI_MEMORY_TYPE type, size_t size);
void* PoolAllocZeroedOfType(EFI_MEMORY_TYPE type, size_t size);

// Calls `fetch(&byteSize, buffer)` without a buffer and, on EFI_BUFFER_TOO_SMALL, with one of the
// size it asked for. Zero bytes follow the data, uncounted, so that any text in it is terminated.
template <typename T = uint8_t, typename FETCH>
Result<PoolArray<T>> FetchIntoPool(FETCH fetch)
{
    constexpr size_t kZeroBytes = 3; // a wide NUL, even behind an odd number of bytes
    size_t size = 0;
    const EFI_STATUS status = fetch(&size, static_cast<T*>(nullptr));
    if (IsError(status) && status != EFI_BUFFER_TOO_SMALL)
        return status;

    const size_t room = size;
    const size_t padded = TRY(Allocated(CheckedAdd(room, kZeroBytes)));
    auto buffer = TRY(Allocated(PoolArray<T>::Allocate(DivideRoundingUp(padded, sizeof(T)))));
    if (status == EFI_BUFFER_TOO_SMALL)
        TRY(fetch(&size, buffer.Data()));
    buffer.Truncate((size < room ? size : room) / sizeof(T));
    return buffer;
}
