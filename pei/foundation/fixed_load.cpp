#include "pei/foundation/fixed_load.h"

#include <algorithm>

#include "base/pool.h"
#include "pei/foundation/settings.h"
#include "pei/lib/hob_builder.h"

namespace pei {
namespace {

using RESOURCE = EFI_HOB_RESOURCE_DESCRIPTOR;

constexpr uint64_t kTopBlockSize = 64 * kKiB;
constexpr size_t kBitsPerWord = 64;

constexpr uint32_t kUntestedRam =
    EFI_RESOURCE_ATTRIBUTE_PRESENT | EFI_RESOURCE_ATTRIBUTE_INITIALIZED |
    EFI_RESOURCE_ATTRIBUTE_UNCACHEABLE | EFI_RESOURCE_ATTRIBUTE_WRITE_COMBINEABLE |
    EFI_RESOURCE_ATTRIBUTE_WRITE_THROUGH_CACHEABLE | EFI_RESOURCE_ATTRIBUTE_WRITE_BACK_CACHEABLE;

uint64_t DxeCodeSize()
{
    return (Settings().BootTimeCodePages + Settings().RuntimeCodePages) * EFI_PAGE_SIZE;
}

bool IsRam(const RESOURCE& resource)
{
    return resource.ResourceType == EFI_RESOURCE_SYSTEM_MEMORY;
}

EFI_PHYSICAL_ADDRESS EndOf(const RESOURCE& resource)
{
    return resource.PhysicalStart + resource.ResourceLength;
}

EFI_STATUS AddRam(uint32_t attributes, EFI_PHYSICAL_ADDRESS start, EFI_PHYSICAL_ADDRESS end)
{
    if (start == end)
        return EFI_SUCCESS;
    return AddResourceDescriptorHob(EFI_RESOURCE_SYSTEM_MEMORY, attributes, start, end - start);
}

bool CanMerge(const RESOURCE& a, const RESOURCE& b)
{
    const uint32_t differences = a.ResourceAttribute ^ b.ResourceAttribute;
    return IsRam(a) && IsRam(b) && (differences & ~EFI_RESOURCE_ATTRIBUTE_TESTED) == 0 &&
           a.PhysicalStart <= EndOf(b) && b.PhysicalStart <= EndOf(a);
}

void MergeRamResources()
{
    for (RESOURCE& first : HobsOf<RESOURCE>()) {
        for (RESOURCE& second : HobsOf<RESOURCE>(NextHob(first.Header))) {
            if (!CanMerge(first, second))
                continue;
            const EFI_PHYSICAL_ADDRESS end = std::max(EndOf(first), EndOf(second));
            first.PhysicalStart = std::min(first.PhysicalStart, second.PhysicalStart);
            first.ResourceLength = end - first.PhysicalStart;
            first.ResourceAttribute &= ~EFI_RESOURCE_ATTRIBUTE_TESTED;
            second.Header.HobType = EFI_HOB_TYPE_UNUSED;
        }
    }
}

// Gives an allocation a resource of its own, so that the others describe free memory.
EFI_STATUS Isolate(const EFI_HOB_MEMORY_ALLOCATION& allocation)
{
    const EFI_PHYSICAL_ADDRESS start = allocation.MemoryBaseAddress;
    const EFI_PHYSICAL_ADDRESS end = start + allocation.MemoryLength;
    for (RESOURCE& resource : HobsOf<RESOURCE>()) {
        if (!IsRam(resource) || start < resource.PhysicalStart || end > EndOf(resource))
            continue;
        TRY(AddRam(resource.ResourceAttribute, resource.PhysicalStart, start));
        TRY(AddRam(resource.ResourceAttribute, end, EndOf(resource)));
        resource.PhysicalStart = start;
        resource.ResourceLength = allocation.MemoryLength;
        break;
    }
    return EFI_SUCCESS;
}

bool IsAllocated(const RESOURCE& resource)
{
    for (const EFI_HOB_MEMORY_ALLOCATION& allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>()) {
        if (allocation.MemoryBaseAddress == resource.PhysicalStart &&
            allocation.MemoryLength == resource.ResourceLength)
            return true;
    }
    return false;
}

RESOURCE* HighestFreeRam(uint64_t needed)
{
    RESOURCE* highest = nullptr;
    for (RESOURCE& resource : HobsOf<RESOURCE>()) {
        const bool suits =
            IsRam(resource) && resource.ResourceLength > needed && !IsAllocated(resource);
        if (suits && (!highest || resource.PhysicalStart > highest->PhysicalStart))
            highest = &resource;
    }
    return highest;
}

// The build leaves an image's distance from the top in two fields of a data section's header that
// images have no other use for. It is negative; 0 means none.
uint64_t FixedOffsetOf(const PE_IMAGE_LOAD_CONTEXT& image)
{
    for (const IMAGE_SECTION_HEADER& section : image.Sections) {
        const uint64_t offset =
            uint64_t{section.PointerToLinenumbers} << 32 | section.PointerToRelocations;
        if ((section.Characteristics & IMAGE_SCN_CNT_CODE) == 0 && offset != 0)
            return offset;
    }
    return 0;
}

} // namespace

EFI_STATUS FixedLoadArea::Reserve(Heap& memory)
{
    if (Settings().FixedLoadBase == 0 || memory.IsS3Resume())
        return EFI_SUCCESS;

    MergeRamResources();
    for (const EFI_HOB_MEMORY_ALLOCATION& allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>())
        TRY(Isolate(allocation));

    const uint64_t needed = kTopBlockSize + DxeCodeSize() + memory.MemoryLength;
    RESOURCE& chosen = *TRY(Allocated(HighestFreeRam(needed)));
    const EFI_PHYSICAL_ADDRESS top = EndOf(chosen);
    TRY(AddRam(kUntestedRam | EFI_RESOURCE_ATTRIBUTE_TESTED, top - needed, top));
    TRY(AddRam(kUntestedRam, chosen.PhysicalStart, top - needed));
    chosen.Header.HobType = EFI_HOB_TYPE_UNUSED;

    memory.InstallPeiMemory(top - needed, memory.MemoryLength);
    fixedLoadTop_ = top - kTopBlockSize;
    const size_t pages = Settings().PeiCodePages;
    return Allocated(pages == 0 || AllocatePagesOfType(EfiBootServicesData, pages) != nullptr);
}

void FixedLoadArea::AllocateBitmap()
{
    if (fixedLoadTop_ != 0)
        fixedPageBitmap_ =
            PoolArray<uint64_t>::Allocate(Settings().PeiCodePages / kBitsPerWord + 1).Release();
}

std::optional<EFI_PHYSICAL_ADDRESS> FixedLoadArea::Claim(const PE_IMAGE_LOAD_CONTEXT& image,
                                                         uint64_t size)
{
    const uint64_t areaSize = Settings().PeiCodePages * EFI_PAGE_SIZE;
    const EFI_PHYSICAL_ADDRESS address = fixedLoadTop_ + FixedOffsetOf(image);
    const uint64_t offset = address - (fixedLoadTop_ - DxeCodeSize() - areaSize);
    if (!fixedPageBitmap_ || !FitsWithin(offset, size, areaSize) ||
        !IsAligned(address, std::min<uint64_t>(image.SectionAlignment, EFI_PAGE_SIZE)))
        return std::nullopt;

    const size_t firstPage = offset / EFI_PAGE_SIZE;
    const size_t endPage = PagesFor(offset + size);
    for (size_t page = firstPage; page < endPage; page++) {
        if (BitField(fixedPageBitmap_[page / kBitsPerWord], page % kBitsPerWord, 1) != 0)
            return std::nullopt;
    }
    for (size_t page = firstPage; page < endPage; page++)
        fixedPageBitmap_[page / kBitsPerWord] |= uint64_t{1} << page % kBitsPerWord;
    return address;
}

} // namespace pei
