// How far the processor's physical addresses reach, and how much of that the firmware maps.
#pragma once

#include "base/arithmetic.h"

// A power of two, from CPUID: 2^36 if the processor does not tell. The address bits that memory
// encryption takes for its keys do not count.
uint64_t PhysicalAddressSpaceSize();

// Whether a page directory pointer entry can map a whole GiB.
bool CpuHas1GbPages();

// The end of the addresses that the firmware can touch: the end of the identity map that the DXE
// phase runs on, which its loader builds to this. Addresses beyond it fault.
uint64_t ReachableAddressLimit();

// False for a range that lies partly beyond the firmware's reach, or wraps past the top.
inline bool IsReachableRange(uint64_t address, uint64_t size)
{
    return FitsWithin(address, size, ReachableAddressLimit());
}
