// A copy of the firmware's memory map.
#pragma once

#include "base/dxe/pool.h"

class MemoryMap {
public:
    static Result<MemoryMap> Read();

    size_t Count() const { return bytes_.Size() / stride_; }
    const EFI_MEMORY_DESCRIPTOR& operator[](size_t index) const
    {
        return reinterpret_cast<const EFI_MEMORY_DESCRIPTOR&>(bytes_[index * stride_]);
    }

private:
    PoolArray<uint8_t> bytes_;
    size_t stride_ = sizeof(EFI_MEMORY_DESCRIPTOR);
};
