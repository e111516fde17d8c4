// A stretch of a byte stream, in which each byte has its place by its sequence number.
#pragma once

#include "standin/network/transport/tcp/segment.h"

namespace standin::transport {

template <uint32_t Size>
class Ring {
public:
    static_assert(std::has_single_bit(Size), "the places must wrap when the numbers do");

    EFI_STATUS Allocate()
    {
        if (!bytes_)
            bytes_ = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(Size)));
        return EFI_SUCCESS;
    }

    // The second piece is what lies beyond the wrap.
    std::pair<MutableBytes, MutableBytes> At(SEQUENCE place, size_t length) const
    {
        const MutableBytes rest = bytes_.Span().subspan(place.Value % Size);
        const size_t first = std::min(length, rest.size());
        return {rest.first(first), bytes_.Span().first(length - first)};
    }

    void Store(SEQUENCE place, Bytes data)
    {
        const auto [first, second] = At(place, data.size());
        CopyBytes(second, data.subspan(CopyBytes(first, data)));
    }

private:
    PoolArray<uint8_t> bytes_;
};

} // namespace standin::transport
