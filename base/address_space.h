// How far the processor's physical addresses reach. Nothing, memory or device, lies beyond.
#pragma once

#include <algorithm>

#include "base/arithmetic.h"

// A power of two, from CPUID: 2^36 if the processor does not tell. The address bits that memory
// encryption takes for its keys do not count.
uint64_t PhysicalAddressSpaceSize();

// Whether a page directory pointer entry can map a whole GiB.
bool CpuHas1GbPages();

// The firmware runs on an identity map, so an address it touches must also be canonical: no
// higher than the lower half of the virtual space that four levels of page tables give.
constexpr uint64_t kCanonicalLowerHalf = uint64_t{1} << 47;

// The end of the addresses that the firmware can touch.
inline uint64_t ReachableAddressLimit()
{
    return std::min(PhysicalAddressSpaceSize(), kCanonicalLowerHalf);
}

// False for a range that lies partly beyond the processor's reach, or wraps past the top.
inline bool IsReachableRange(uint64_t address, uint64_t size)
{
    return FitsWithin(address, size, ReachableAddressLimit());
}
