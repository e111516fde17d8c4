// Memory for tables, many of whose pointers have only 32 bits.
#pragma once

#include "base/dxe/tables.h"
#include "base/pool.h"

namespace standin::tables {

inline Result<Pages> AllocateLowPages(EFI_MEMORY_TYPE type, size_t bytes)
{
    EFI_PHYSICAL_ADDRESS address = UINT32_MAX;
    TRY(gBootServices->AllocatePages(AllocateMaxAddress, type, PagesFor(bytes), &address));
    return Pages::Adopt(PointerTo(address), PagesFor(bytes));
}

} // namespace standin::tables
