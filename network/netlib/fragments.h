// The fragment tables of the managed-network, IPv4 and TCP tokens, which describe data that lies
// in pieces.
#pragma once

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
