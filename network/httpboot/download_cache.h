// Keeps a file whose size is known only once all of it has arrived, until the caller has a buffer.
#pragma once

#include "base/array.h"

namespace httpboot {

constexpr size_t kBodyBlockSize = 32000;

class DownloadCache {
public:
    EFI_STATUS Append(Bytes data)
    {
        while (!data.empty()) {
            const size_t used = size_ % kBodyBlockSize;
            if (used == 0) {
                auto block = PoolArray<uint8_t>::AllocateUncleared(kBodyBlockSize);
                TRY(Allocated(block && blocks_.Append(std::move(block))));
            }
            const size_t copied = CopyBytes(blocks_.Back().Span().subspan(used), data);
            data = data.subspan(copied);
            size_ += copied;
        }
        return EFI_SUCCESS;
    }

    size_t Size() const { return size_; }

    // The buffer has room for Size bytes.
    void CopyTo(MutableBytes buffer) const
    {
        buffer = buffer.first(size_);
        for (const PoolArray<uint8_t>& block : blocks_)
            buffer = buffer.subspan(CopyBytes(buffer, block.Span()));
    }

private:
    Array<PoolArray<uint8_t>> blocks_; // all full but the last
    size_t size_ = 0;
};

} // namespace httpboot
