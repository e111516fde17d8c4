// Where things went when memory was copied, for bringing the pointers to them up to date.
#pragma once

#include <array>

#include "base/memory.h"

namespace pei {

class AddressMap {
public:
    // Where ranges overlap, the one added first counts.
    void Add(Bytes from, uint64_t to)
    {
        moves_[count_++] = {AddressOf(from.data()), from.size(), to};
    }

    uint64_t Translate(uint64_t address) const
    {
        for (const MOVE& move : std::span(moves_).first(count_)) {
            if (address - move.From < move.Size)
                return move.To + (address - move.From);
        }
        return address;
    }

    template <typename T>
    T* Translate(T* pointer) const
    {
        return reinterpret_cast<T*>(Translate(reinterpret_cast<uint64_t>(pointer)));
    }

    // It writes only a pointer that changes, so it may be given constants that lie in flash.
    template <typename POINTER>
    void Rebase(const POINTER& pointer) const
    {
        const POINTER translated = Translate(pointer);
        if (translated != pointer)
            const_cast<POINTER&>(pointer) = translated;
    }

private:
    struct MOVE {
        uint64_t From;
        uint64_t Size;
        uint64_t To;
    };

    // Enough for temporary RAM: its pages, heap and stack, and three holes around those.
    std::array<MOVE, 6> moves_ = {};
    size_t count_ = 0;
};

} // namespace pei
