#include "pei/foundation/page_records.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "pei/lib/hob_builder.h"

namespace pei {
namespace {

using ALLOCATION = EFI_HOB_MEMORY_ALLOCATION;

bool IsFreed(const ALLOCATION& hob)
{
    return hob.MemoryType == EfiConventionalMemory;
}

EFI_PHYSICAL_ADDRESS EndOf(const ALLOCATION& hob)
{
    return hob.MemoryBaseAddress + hob.MemoryLength;
}

void* FindUnusedHob()
{
    EFI_HOB_GENERIC_HEADER* hob = FindHobOfType(EFI_HOB_TYPE_UNUSED, HobListPointer());
    while (hob && hob->HobLength != sizeof(ALLOCATION))
        hob = FindHobOfType(EFI_HOB_TYPE_UNUSED, NextHob(*hob));
    return hob;
}

// Narrows the HOB to a part of its range; what is left on either side gets a HOB of its own.
EFI_STATUS CarveFreedRange(ALLOCATION& hob, EFI_PHYSICAL_ADDRESS start, uint64_t size,
                           EFI_MEMORY_TYPE type)
{
    const EFI_PHYSICAL_ADDRESS end = start + size;
    ALLOCATION* tail = nullptr;
    if (end < EndOf(hob))
        tail = TRY(AddPageAllocationHob(end, EndOf(hob) - end, hob.MemoryType));

    const EFI_PHYSICAL_ADDRESS base = hob.MemoryBaseAddress;
    if (base < start && !AddPageAllocationHob(base, start - base, hob.MemoryType)) {
        if (tail)
            tail->Header.HobType = EFI_HOB_TYPE_UNUSED;
        return EFI_OUT_OF_RESOURCES;
    }
    hob.MemoryBaseAddress = start;
    hob.MemoryLength = size;
    hob.MemoryType = type;
    return EFI_SUCCESS;
}

bool MergeIntoLaterRange(ALLOCATION& hob)
{
    for (ALLOCATION& later : HobsOf<ALLOCATION>(NextHob(hob.Header))) {
        const bool touches =
            EndOf(later) == hob.MemoryBaseAddress || EndOf(hob) == later.MemoryBaseAddress;
        if (IsFreed(later) && touches) {
            later.MemoryBaseAddress = std::min(later.MemoryBaseAddress, hob.MemoryBaseAddress);
            later.MemoryLength += hob.MemoryLength;
            hob.Header.HobType = EFI_HOB_TYPE_UNUSED;
            return true;
        }
    }
    return false;
}

bool MergeFreedRanges()
{
    bool merged = false;
    for (ALLOCATION& hob : HobsOf<ALLOCATION>()) {
        if (IsFreed(hob) && MergeIntoLaterRange(hob))
            merged = true;
    }
    return merged;
}

} // namespace

Result<ALLOCATION*> AddPageAllocationHob(EFI_PHYSICAL_ADDRESS base, uint64_t length,
                                         EFI_MEMORY_TYPE type)
{
    void* room = FindUnusedHob();
    if (!room)
        room = TRY(Allocated(CreateHobOrNull(ALLOCATION::kType, sizeof(ALLOCATION))));
    auto* hob = static_cast<ALLOCATION*>(room);
    *hob = {
        .Header = {.HobType = ALLOCATION::kType, .HobLength = sizeof(ALLOCATION)},
        .MemoryBaseAddress = base,
        .MemoryLength = length,
        .MemoryType = type,
    };
    return hob;
}

Result<EFI_PHYSICAL_ADDRESS> FindFreedPages(EFI_MEMORY_TYPE type, uint64_t size)
{
    do {
        for (ALLOCATION& hob : HobsOf<ALLOCATION>()) {
            if (!IsFreed(hob) || hob.MemoryLength < size)
                continue;
            const EFI_PHYSICAL_ADDRESS start = AlignDown(EndOf(hob) - size, EFI_PAGE_SIZE);
            if (start < hob.MemoryBaseAddress)
                continue;
            TRY(CarveFreedRange(hob, start, size, type));
            return start;
        }
    } while (MergeFreedRanges());
    return EFI_OUT_OF_RESOURCES;
}

EFI_STATUS MarkPagesFreed(EFI_PHYSICAL_ADDRESS start, uint64_t size)
{
    for (ALLOCATION& hob : HobsOf<ALLOCATION>()) {
        if (!IsFreed(hob) && start >= hob.MemoryBaseAddress &&
            FitsWithin(start - hob.MemoryBaseAddress, size, hob.MemoryLength))
            return CarveFreedRange(hob, start, size, EfiConventionalMemory);
    }
    return EFI_NOT_FOUND;
}

ALLOCATION* FreedRangeAt(EFI_PHYSICAL_ADDRESS start)
{
    for (ALLOCATION& hob : HobsOf<ALLOCATION>()) {
        if (IsFreed(hob) && hob.MemoryBaseAddress == start)
            return &hob;
    }
    return nullptr;
}

} // namespace pei
