// What the processor can address, for the MTRRs and for the page tables that map it.
#pragma once

#include "uefi/types.h"

namespace pei {

// The bytes of physical address space: 2 to the power of the processor's address width, less the
// bits that memory encryption takes for its keys.
uint64_t AddressSpaceSize();

// Whether a page directory pointer entry can map a whole GiB.
bool CpuHas1GbPages();

} // namespace pei
