// Answers to a caller who lends a buffer and its size, and may only be asking how large the buffer
// must be.
#pragma once

#include <utility>

#include "base/memory.h"
#include "base/result.h"

// Tells the caller the size that is `needed`, and EFI_BUFFER_TOO_SMALL if its buffer has less.
inline EFI_STATUS RequireRoom(size_t& size, size_t needed)
{
    return Require(std::exchange(size, needed) >= needed, EFI_BUFFER_TOO_SMALL);
}

// Copies the bytes into the caller's buffer once it is large enough, which is then not null.
inline EFI_STATUS DeliverBytes(Bytes bytes, void* buffer, size_t& size)
{
    TRY(RequireRoom(size, bytes.size()));
    TRY(Require(buffer != nullptr, EFI_INVALID_PARAMETER));
    MoveBytes(buffer, bytes.data(), bytes.size());
    return EFI_SUCCESS;
}
