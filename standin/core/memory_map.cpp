#include "standin/core/memory_map.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/caller_buffer.h"
#include "base/hob.h"
#include "standin/core/events.h"

namespace standin::core {
namespace {

constexpr uint64_t kRamAttributes = EFI_MEMORY_UC | EFI_MEMORY_WC | EFI_MEMORY_WT | EFI_MEMORY_WB;
constexpr uint32_t kFirstOemType = 0x70000000;

// Larger than the structure, which keeps loaders from counting on its size.
constexpr size_t kDescriptorSize = sizeof(EFI_MEMORY_DESCRIPTOR) + sizeof(uint64_t);

struct RANGE {
    uint64_t Start;
    uint64_t End;
    EFI_MEMORY_TYPE Type;
    uint64_t Attributes;

    uint64_t Pages() const { return (End - Start) / EFI_PAGE_SIZE; }
    bool IsRam() const { return Attributes == kRamAttributes; }
    bool IsFree() const { return Type == EfiConventionalMemory; }
    bool Continues(const RANGE& below) const
    {
        return Start == below.End && Type == below.Type && Attributes == below.Attributes;
    }
};

constexpr size_t kMostRanges = 1024;

// Sorted and disjoint; neighbours that are alike are one.
constinit RANGE gRanges[kMostRanges] = {};
constinit size_t gRangeCount = 0;
constinit size_t gMapKey = 1;
constinit MEMORY_TYPE_INFO_ENTRY gInUse[EfiMaxMemoryType + 1] = {};

std::span<RANGE> Ranges()
{
    return {gRanges, gRangeCount};
}

// The first range that ends above the address.
RANGE* RangeFrom(uint64_t address)
{
    return std::partition_point(gRanges, gRanges + gRangeCount,
                                [address](const RANGE& range) { return range.End <= address; });
}

// What each type holds of RAM. Ranges a chipset reserves are no allocation, and were they counted,
// the bins kept for the next boot would ask for more memory than the machine has.
void Count(const RANGE& range, int sign)
{
    if (range.IsRam() && range.Type < EfiMaxMemoryType)
        gInUse[range.Type].NumberOfPages += sign * static_cast<uint32_t>(range.Pages());
}

// Lays the range over whatever was there. False when the map has no room for the pieces.
bool Paint(const RANGE& painted)
{
    RANGE* end = gRanges + gRangeCount;
    RANGE* first = RangeFrom(painted.Start - (painted.Start > 0 ? 1 : 0));
    RANGE* last =
        std::find_if(first, end, [&](const RANGE& range) { return range.Start > painted.End; });

    // What stays of the ranges that it touches, with itself in between.
    RANGE pieces[3];
    size_t count = 0;
    const auto add = [&](const RANGE& piece) {
        if (count > 0 && piece.Continues(pieces[count - 1]))
            pieces[count - 1].End = piece.End;
        else if (piece.Start < piece.End)
            pieces[count++] = piece;
    };
    if (first != last)
        add({first->Start, painted.Start, first->Type, first->Attributes});
    add(painted);
    if (first != last)
        add({painted.End, last[-1].End, last[-1].Type, last[-1].Attributes});

    const size_t newCount = gRangeCount - (last - first) + count;
    if (newCount > std::size(gRanges))
        return false;
    std::for_each(first, last, [](const RANGE& range) { Count(range, -1); });
    std::for_each(pieces, pieces + count, [](const RANGE& range) { Count(range, +1); });
    MoveBytes(first + count, last, (end - last) * sizeof(RANGE));
    std::copy_n(pieces, count, first);
    gRangeCount = newCount;
    gMapKey++;
    return true;
}

RANGE PagesAround(uint64_t start, uint64_t length, EFI_MEMORY_TYPE type, uint64_t attributes)
{
    return {AlignDown(start, EFI_PAGE_SIZE), AlignUp(start + length, EFI_PAGE_SIZE), type,
            attributes};
}

// The range that holds all of these pages, or null.
const RANGE* RangeHolding(uint64_t start, size_t pages)
{
    const RANGE* range = RangeFrom(start);
    const bool holds = range != gRanges + gRangeCount && range->Start <= start &&
                       pages <= (range->End - start) / EFI_PAGE_SIZE;
    return holds ? range : nullptr;
}

// In the highest range with room at or below `limit`. Small blocks come off its top and large ones
// off its bottom, so that what is allocated while a RAM disk exists cannot split the place it
// leaves.
std::optional<uint64_t> FindFreePages(size_t pages, uint64_t limit)
{
    constexpr size_t kLargeBlockPages = PagesFor(16 * kMiB);
    for (size_t index = gRangeCount; index-- > 0;) {
        const RANGE& range = gRanges[index];
        const uint64_t top = std::min(range.End, AlignDown(limit, EFI_PAGE_SIZE));
        if (range.IsFree() && top > range.Start && pages <= (top - range.Start) / EFI_PAGE_SIZE)
            return pages >= kLargeBlockPages ? range.Start : top - pages * EFI_PAGE_SIZE;
    }
    return std::nullopt;
}

Result<uint64_t> ChoosePages(EFI_ALLOCATE_TYPE how, size_t pages, uint64_t address)
{
    if (how == AllocateAddress) {
        const RANGE* range = RangeHolding(address, pages);
        TRY(Require(range && range->IsFree() && IsAligned(address, EFI_PAGE_SIZE), EFI_NOT_FOUND));
        return address;
    }

    // Loaders and devices that stop at 32 bits are common, so low memory goes first.
    const uint64_t limit =
        how == AllocateMaxAddress && address != UINT64_MAX ? address + 1 : UINT64_MAX;
    const std::optional<uint64_t> low = FindFreePages(pages, std::min(limit, 4 * kGiB));
    return Allocated(low ? low : FindFreePages(pages, limit));
}

void PaintResources(EFI_HOB_GENERIC_HEADER* hobList)
{
    for (const auto& resource : HobsOf<EFI_HOB_RESOURCE_DESCRIPTOR>(hobList)) {
        const uint64_t start = resource.PhysicalStart;
        if (resource.ResourceType == EFI_RESOURCE_SYSTEM_MEMORY)
            Paint({AlignUp(start, EFI_PAGE_SIZE),
                   AlignDown(start + resource.ResourceLength, EFI_PAGE_SIZE), EfiConventionalMemory,
                   kRamAttributes});
        else if (resource.ResourceType == EFI_RESOURCE_MEMORY_RESERVED)
            Paint(
                PagesAround(start, resource.ResourceLength, EfiReservedMemoryType, EFI_MEMORY_UC));
    }
}

// Takes whatever of the range is still free.
void Claim(uint64_t start, uint64_t length, EFI_MEMORY_TYPE type)
{
    const RANGE wanted = PagesAround(start, length, type, kRamAttributes);
    for (uint64_t at = wanted.Start; at < wanted.End;) {
        const RANGE* range = RangeFrom(at);
        if (range == gRanges + gRangeCount || range->Start >= wanted.End)
            break;
        const RANGE part = {std::max(at, range->Start), std::min(wanted.End, range->End), type,
                            kRamAttributes};
        if (range->IsFree())
            Paint(part);
        at = part.End;
    }
}

} // namespace

void BuildMemoryMap(EFI_HOB_GENERIC_HEADER* hobList)
{
    for (uint32_t type = 0; type <= EfiMaxMemoryType; type++)
        gInUse[type].Type = static_cast<EFI_MEMORY_TYPE>(type);
    PaintResources(hobList);
    // The PEI phase's stack lies below the HOB list, and nothing runs on it any more.
    for (const auto& allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>(hobList)) {
        if (allocation.Name != gHobMemoryAllocStackGuid)
            Claim(allocation.MemoryBaseAddress, allocation.MemoryLength, allocation.MemoryType);
    }
    for (const auto& volume : HobsOf<EFI_HOB_FIRMWARE_VOLUME>(hobList))
        Claim(volume.BaseAddress, volume.Length, EfiBootServicesData);
    for (const auto& handOff : HobsOf<EFI_HOB_HANDOFF_INFO_TABLE>(hobList))
        Claim(AddressOf(hobList), handOff.EfiFreeMemoryBottom - AddressOf(hobList),
              EfiBootServicesData);

    // So that no allocation is a null pointer.
    Claim(0, EFI_PAGE_SIZE, EfiBootServicesData);
}

MEMORY_TYPE_INFO_ENTRY* PagesInUseByType()
{
    return gInUse;
}

bool IsAllocatableType(EFI_MEMORY_TYPE type)
{
    return type >= kFirstOemType || (type < EfiPersistentMemory && type != EfiConventionalMemory);
}

size_t MemoryMapKey()
{
    return gMapKey;
}

EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                         EFI_PHYSICAL_ADDRESS* address)
{
    TRY(Require(address && how <= AllocateAddress && IsAllocatableType(type),
                EFI_INVALID_PARAMETER));
    TRY(Allocated(pages > 0));
    const Critical critical;
    const uint64_t start = TRY(ChoosePages(how, pages, *address));
    TRY(Allocated(Paint({start, start + pages * EFI_PAGE_SIZE, type, kRamAttributes})));
    *address = start;
    return EFI_SUCCESS;
}

EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS address, size_t pages)
{
    TRY(Require(pages > 0 && IsAligned(address, EFI_PAGE_SIZE), EFI_INVALID_PARAMETER));
    const Critical critical;
    const RANGE* range = RangeHolding(address, pages);
    TRY(Require(range && range->IsRam() && !range->IsFree(), EFI_NOT_FOUND));
    return Allocated(
        Paint({address, address + pages * EFI_PAGE_SIZE, EfiConventionalMemory, kRamAttributes}));
}

EFI_STATUS GetMemoryMap(size_t* size, EFI_MEMORY_DESCRIPTOR* map, size_t* key,
                        size_t* descriptorSize, uint32_t* version)
{
    TRY(Require(size, EFI_INVALID_PARAMETER));
    if (descriptorSize)
        *descriptorSize = kDescriptorSize;
    if (version)
        *version = EFI_MEMORY_DESCRIPTOR_VERSION;

    const Critical critical;
    const size_t needed = gRangeCount * kDescriptorSize;
    TRY(RequireRoom(*size, needed));
    TRY(Require(map, EFI_INVALID_PARAMETER));
    ByteWriter writer(MutableBytesAt(map, needed));
    for (const RANGE& range : Ranges()) {
        const bool runtime =
            range.Type == EfiRuntimeServicesCode || range.Type == EfiRuntimeServicesData;
        writer
            .Write(EFI_MEMORY_DESCRIPTOR{range.Type, range.Start, 0, range.Pages(),
                                         range.Attributes | (runtime ? EFI_MEMORY_RUNTIME : 0)})
            .Write(uint64_t{0});
    }
    if (key)
        *key = gMapKey;
    return EFI_SUCCESS;
}

EFI_STATUS AddMemorySpace(EFI_GCD_MEMORY_TYPE type, EFI_PHYSICAL_ADDRESS base, uint64_t length,
                          uint64_t)
{
    TRY(Require(type == EfiGcdMemoryTypeMemoryMappedIo, EFI_UNSUPPORTED));
    TRY(Require(length > 0 && FitsWithin(base, length, UINT64_MAX - EFI_PAGE_SIZE),
                EFI_INVALID_PARAMETER));
    const Critical critical;
    const RANGE* next = RangeFrom(base);
    return Require(next == gRanges + gRangeCount || next->Start >= base + length,
                   EFI_ACCESS_DENIED);
}

EFI_STATUS SetMemorySpaceAttributes(EFI_PHYSICAL_ADDRESS base, uint64_t length, uint64_t attributes)
{
    const Critical critical;
    TRY(Require((attributes & EFI_MEMORY_RUNTIME) != 0, EFI_UNSUPPORTED));
    TRY(AddMemorySpace(EfiGcdMemoryTypeMemoryMappedIo, base, length, attributes));
    return Allocated(Paint(PagesAround(base, length, EfiMemoryMappedIO, attributes)));
}

} // namespace standin::core
