// Finds few variable MTRRs that give every address its cache type.
#pragma once

#include "base/memory.h"
#include "base/result.h"
#include "pei/lib/mtrr_ranges.h"

namespace pei {

// Working memory for the search, aligned to eight bytes.
struct MTRR_SCRATCH {
    MutableBytes Buffer;
    size_t NeededSize = 0; // set along with EFI_BUFFER_TOO_SMALL
};

// `ranges` are sorted and cover the address space, of which `zeroAlignment` is half. Each MTRR that
// is appended to `mtrrs` is a power of two long and aligned to its length.
EFI_STATUS PlanVariableMtrrs(CACHE_TYPE defaultType, uint64_t zeroAlignment,
                             std::span<const MTRR_RANGE> ranges, MTRR_SCRATCH& scratch,
                             RangeList& mtrrs);

} // namespace pei
