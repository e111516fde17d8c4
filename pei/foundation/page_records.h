// The HOBs that record page allocations. Freed pages keep theirs, as conventional memory.
#pragma once

#include "base/hob.h"
#include "base/result.h"

namespace pei {

Result<EFI_HOB_MEMORY_ALLOCATION*> AddPageAllocationHob(EFI_PHYSICAL_ADDRESS base, uint64_t length,
                                                        EFI_MEMORY_TYPE type);

// Allocates from the top end of a freed range.
Result<EFI_PHYSICAL_ADDRESS> FindFreedPages(EFI_MEMORY_TYPE type, uint64_t size);

// EFI_NOT_FOUND unless one allocation holds the whole range.
EFI_STATUS MarkPagesFreed(EFI_PHYSICAL_ADDRESS start, uint64_t size);

// The freed range that begins at `start`, or null.
EFI_HOB_MEMORY_ALLOCATION* FreedRangeAt(EFI_PHYSICAL_ADDRESS start);

} // namespace pei
