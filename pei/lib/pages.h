// Pages on a boundary larger than a page. base/pool.h has the plain allocations.
#pragma once

#include "base/pool.h"

// `alignment` is a power of two. Null when memory runs out.
void* AlignedPagesAlloc(size_t pages, uint64_t alignment,
                        EFI_MEMORY_TYPE type = EfiBootServicesData);
