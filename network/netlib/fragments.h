// The fragment tables of the managed-network, IPv4 and TCP tokens, which describe data that lies
// in pieces.
#pragma once

#include <algorithm>
#include <span>

#include "base/memory.h"
#include "uefi/protocol/service_binding.h"

using Fragments = std::span<const EFI_FRAGMENT_DATA>;

// The table of a protocol's transmit or receive record.
Fragments FragmentsOf(const auto& record)
{
    return {record.FragmentTable, record.FragmentCount};
}

inline MutableBytes DataOf(const EFI_FRAGMENT_DATA& fragment)
{
    return MutableBytesAt(fragment.FragmentBuffer, fragment.FragmentLength);
}

inline EFI_FRAGMENT_DATA FragmentOver(MutableBytes data)
{
    return {static_cast<uint32_t>(data.size()), data.data()};
}

inline uint64_t SizeOf(Fragments fragments)
{
    uint64_t size = 0;
    for (const EFI_FRAGMENT_DATA& fragment : fragments)
        size += fragment.FragmentLength;
    return size;
}

// As a transmit token must have it: every fragment has memory and a length, and together `size`.
inline bool FragmentsDescribe(Fragments fragments, uint64_t size)
{
    const auto empty = [](const EFI_FRAGMENT_DATA& fragment) {
        return !fragment.FragmentBuffer || fragment.FragmentLength == 0;
    };
    return std::none_of(fragments.begin(), fragments.end(), empty) && SizeOf(fragments) == size;
}
