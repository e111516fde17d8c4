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
constexpr uint64_t kLegacyTop = kMiB;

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

// Code comes from the top of free memory and everything else from its bottom. QEMU keeps its
// translations of code across a reset, and writes to a page that held code take its slow path, so
// a page must not hold code in one boot and data in the next; and the free memory between the two
// stays in one piece for the loaders that need a large one.
bool IsCode(EFI_MEMORY_TYPE type)
{
    return type == EfiLoaderCode || type == EfiBootServicesCode || type == EfiRuntimeServicesCode;
}

// The lowest or highest free pages within [floor, limit).
std::optional<uint64_t> FindFreePages(size_t pages, uint64_t floor, uint64_t limit, bool fromTop)
{
    const auto fits = [&](const RANGE& range) -> std::optional<uint64_t> {
        const uint64_t bottom = std::max(range.Start, floor);
        const uint64_t top = std::min(range.End, AlignDown(limit, EFI_PAGE_SIZE));
        if (!range.IsFree() || top <= bottom || pages > (top - bottom) / EFI_PAGE_SIZE)
            return std::nullopt;
        return fromTop ? top - pages * EFI_PAGE_SIZE : bottom;
    };
    for (size_t step = 0; step < gRangeCount; step++) {
        if (const auto found = fits(gRanges[fromTop ? gRangeCount - 1 - step : step]))
            return found;
    }
    return std::nullopt;
}

Result<uint64_t> ChoosePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                             uint64_t address)
{
    if (how == AllocateAddress) {
        const RANGE* range = RangeHolding(address, pages);
        TRY(Require(range && range->IsFree() && IsAligned(address, EFI_PAGE_SIZE), EFI_NOT_FOUND));
        return address;
    }

    // Loaders and devices that stop at 32 bits are common, so low memory goes first. The first
    // megabyte waits for those who ask for nothing else.
    const uint64_t limit =
        how == AllocateMaxAddress && address != UINT64_MAX ? address + 1 : UINT64_MAX;
    const std::pair<uint64_t, uint64_t> tries[] = {
        {kLegacyTop, std::min(limit, 4 * kGiB)}, {kLegacyTop, limit}, {0, limit}};
    for (const auto& [floor, below] : tries) {
        if (const auto found = FindFreePages(pages, floor, below, IsCode(type)))
            return *found;
    }
    return EFI_OUT_OF_RESOURCES;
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

// Paints over whatever of the range has the type `from`.
void Repaint(uint64_t start, uint64_t length, EFI_MEMORY_TYPE from, EFI_MEMORY_TYPE to)
{
    const RANGE wanted = PagesAround(start, length, to, kRamAttributes);
    for (uint64_t at = wanted.Start; at < wanted.End;) {
        const RANGE* range = RangeFrom(at);
        if (range == gRanges + gRangeCount || range->Start >= wanted.End)
            break;
        const RANGE part = {std::max(at, range->Start), std::min(wanted.End, range->End), to,
                            kRamAttributes};
        if (range->Type == from)
            Paint(part);
        at = part.End;
    }
}

// Takes whatever of the range is still free.
void Claim(uint64_t start, uint64_t length, EFI_MEMORY_TYPE type)
{
    Repaint(start, length, EfiConventionalMemory, type);
}

// The PEI phase leaves its HOB list at the bottom of the memory that it was given, in the middle of
// RAM, where it would split the free memory that a loader needs in one piece. Gives its new place.
EFI_HOB_GENERIC_HEADER* MoveHobList(EFI_HOB_GENERIC_HEADER* hobList, uint64_t size)
{
    // No allocation has this type, so it marks the list's pages and no others.
    constexpr EFI_MEMORY_TYPE kOldPlace = EfiUnusableMemory;
    Claim(AddressOf(hobList), size, kOldPlace);
    uint64_t copy = 0;
    const bool moved =
        !IsError(AllocatePages(AllocateAnyPages, EfiBootServicesData, PagesFor(size), &copy));
    Repaint(AddressOf(hobList), size, kOldPlace,
            moved ? EfiConventionalMemory : EfiBootServicesData);
    if (!moved)
        return hobList;

    CopyBytes(MutableBytesAt(PointerTo(copy), size), BytesAt(hobList, size));
    auto* list = PointerTo<EFI_HOB_HANDOFF_INFO_TABLE>(copy);
    if (list->EfiEndOfHobList != 0)
        list->EfiEndOfHobList += copy - AddressOf(hobList);
    return &list->Header;
}

// The PEI phase leaves its stack at the bottom of its memory too. This phase runs on another, so
// the one that does not hold this frame is free.
bool IsStackLeftBehind(const EFI_HOB_MEMORY_ALLOCATION& allocation)
{
    const uint8_t here = 0;
    return allocation.Name == gHobMemoryAllocStackGuid &&
           !FitsWithin(AddressOf(&here) - allocation.MemoryBaseAddress, 1, allocation.MemoryLength);
}

} // namespace

EFI_HOB_GENERIC_HEADER* BuildMemoryMap(EFI_HOB_GENERIC_HEADER* hobList)
{
    for (uint32_t type = 0; type <= EfiMaxMemoryType; type++)
        gInUse[type].Type = static_cast<EFI_MEMORY_TYPE>(type);
    PaintResources(hobList);
    for (const auto& allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>(hobList)) {
        if (!IsStackLeftBehind(allocation))
            Claim(allocation.MemoryBaseAddress, allocation.MemoryLength, allocation.MemoryType);
    }
    for (const auto& volume : HobsOf<EFI_HOB_FIRMWARE_VOLUME>(hobList))
        Claim(volume.BaseAddress, volume.Length, EfiBootServicesData);

    // So that no allocation is a null pointer.
    Claim(0, EFI_PAGE_SIZE, EfiBootServicesData);

    const auto* handOff = reinterpret_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(hobList);
    return MoveHobList(hobList, handOff->EfiFreeMemoryBottom - AddressOf(hobList));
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
    const uint64_t start = TRY(ChoosePages(how, type, pages, *address));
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
