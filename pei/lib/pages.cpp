#include "pei/lib/pages.h"

void* AlignedPagesAlloc(size_t pages, uint64_t alignment, EFI_MEMORY_TYPE type)
{
    if (pages == 0 || alignment <= EFI_PAGE_SIZE)
        return AllocatePagesOfType(type, pages);

    const size_t sparePages = PagesFor(alignment);
    void* block = AllocatePagesOfType(type, CheckedAdd(pages, sparePages).value_or(0));
    if (!block)
        return nullptr;

    const uint64_t aligned = AlignUp(AddressOf(block), alignment);
    const size_t headPages = PagesFor(aligned - AddressOf(block));
    if (headPages != 0)
        ReleasePages(block, headPages);
    ReleasePages(PointerTo(aligned + pages * EFI_PAGE_SIZE), sparePages - headPages);
    return PointerTo(aligned);
}
