#include "pei/foundation/heap.h"

#include "base/arithmetic.h"
#include "pei/foundation/page_records.h"

namespace pei {
namespace {

constexpr size_t kHobAlignment = 8;
constexpr size_t kMaxHobLength = AlignDown<size_t>(UINT16_MAX, kHobAlignment);

bool CanBeAllocated(EFI_MEMORY_TYPE type)
{
    return type <= EfiRuntimeServicesData || type == EfiACPIReclaimMemory ||
           type == EfiACPIMemoryNVS;
}

} // namespace

void Heap::BuildPhit(MutableBytes memory)
{
    const EFI_PHYSICAL_ADDRESS bottom = AddressOf(memory.data());
    HobList = PointerTo<EFI_HOB_HANDOFF_INFO_TABLE>(bottom);
    *HobList = {
        .Header = {.HobType = EFI_HOB_TYPE_HANDOFF, .HobLength = sizeof(*HobList)},
        .Version = EFI_HOB_HANDOFF_TABLE_VERSION,
        .BootMode = BOOT_WITH_FULL_CONFIGURATION,
        .EfiMemoryTop = bottom + memory.size(),
        .EfiMemoryBottom = bottom,
        .EfiFreeMemoryTop = bottom + memory.size(),
    };
    EndListAt(bottom + sizeof(*HobList));
}

EFI_STATUS Heap::GetBootMode(EFI_BOOT_MODE* bootMode) const
{
    if (!bootMode)
        return EFI_INVALID_PARAMETER;
    *bootMode = HobList->BootMode;
    return EFI_SUCCESS;
}

EFI_STATUS Heap::SetBootMode(EFI_BOOT_MODE bootMode) const
{
    HobList->BootMode = bootMode;
    return EFI_SUCCESS;
}

EFI_STATUS Heap::GetHobList(void** hobList) const
{
    if (!hobList)
        return EFI_INVALID_PARAMETER;
    *hobList = HobList;
    return EFI_SUCCESS;
}

void Heap::EndListAt(EFI_PHYSICAL_ADDRESS end) const
{
    auto& hob = *PointerTo<EFI_HOB_GENERIC_HEADER>(end);
    hob = {.HobType = EFI_HOB_TYPE_END_OF_HOB_LIST, .HobLength = sizeof(hob)};
    HobList->EfiEndOfHobList = end;
    HobList->EfiFreeMemoryBottom = end + sizeof(hob);
}

// Makes room for HOBs at the end of the list.
Result<void*> Heap::ExtendList(uint64_t size) const
{
    if (!FitsWithin(HobList->EfiFreeMemoryBottom, size, HobList->EfiFreeMemoryTop))
        return EFI_OUT_OF_RESOURCES;
    const EFI_PHYSICAL_ADDRESS room = HobList->EfiEndOfHobList;
    EndListAt(room + size);
    return PointerTo(room);
}

EFI_STATUS Heap::CreateHob(uint16_t type, uint16_t length, void** hob)
{
    if (!hob || length == 0 || length > kMaxHobLength)
        return EFI_INVALID_PARAMETER;
    length = AlignUp(length, kHobAlignment);
    *hob = TRY(ExtendList(length));
    *static_cast<EFI_HOB_GENERIC_HEADER*>(*hob) = {.HobType = type, .HobLength = length};
    return EFI_SUCCESS;
}

EFI_STATUS Heap::MergeSecHobs(const EFI_HOB_GENERIC_HEADER& list)
{
    const EFI_HOB_GENERIC_HEADER* end = &list;
    for (; end->HobType != EFI_HOB_TYPE_END_OF_HOB_LIST; end = NextHob(*end))
        TRY(Require(end->HobLength >= sizeof(*end), EFI_INVALID_PARAMETER));

    const size_t size = AddressOf(end) - AddressOf(&list);
    void* room = TRY(ExtendList(size));
    MoveBytes(room, &list, size);
    return EFI_SUCCESS;
}

EFI_STATUS Heap::InstallPeiMemory(EFI_PHYSICAL_ADDRESS begin, uint64_t length)
{
    if (!MemoryInstalled) {
        MemoryBegin = begin;
        MemoryLength = length;
        FreeMemoryTop = begin + length;
        SwitchStackPending = true;
    }
    return EFI_SUCCESS;
}

void Heap::EnterPermanentMemory(EFI_HOB_HANDOFF_INFO_TABLE* hobList)
{
    const uint64_t listSize = hobList->EfiEndOfHobList - hobList->EfiMemoryBottom;
    HobList = hobList;
    HobList->EfiMemoryBottom = MemoryBegin;
    HobList->EfiMemoryTop = MemoryBegin + MemoryLength;
    HobList->EfiFreeMemoryTop = FreeMemoryTop;
    EndListAt(AddressOf(HobList) + listSize);
    SwitchStackPending = false;
    MemoryInstalled = true;
}

EFI_STATUS Heap::AllocatePool(size_t size, void** buffer)
{
    if (!buffer)
        return EFI_INVALID_PARAMETER;
    *buffer = nullptr;
    if (size > kMaxHobLength - sizeof(EFI_HOB_GENERIC_HEADER))
        return EFI_OUT_OF_RESOURCES;

    void* hob = nullptr;
    TRY(CreateHob(EFI_HOB_TYPE_MEMORY_POOL, sizeof(EFI_HOB_GENERIC_HEADER) + size, &hob));
    *buffer = static_cast<EFI_HOB_GENERIC_HEADER*>(hob) + 1;
    return EFI_SUCCESS;
}

EFI_PHYSICAL_ADDRESS& Heap::PageTop()
{
    return SwitchStackPending ? FreeMemoryTop : HobList->EfiFreeMemoryTop;
}

Result<EFI_PHYSICAL_ADDRESS> Heap::TakeTopPages(EFI_MEMORY_TYPE type, uint64_t size)
{
    const EFI_PHYSICAL_ADDRESS bottom =
        SwitchStackPending ? MemoryBegin : HobList->EfiFreeMemoryBottom;
    const EFI_PHYSICAL_ADDRESS top = AlignDown(PageTop(), EFI_PAGE_SIZE);
    if (top < bottom)
        return EFI_OUT_OF_RESOURCES;
    PageTop() = top;
    if (!FitsWithin(sizeof(EFI_HOB_MEMORY_ALLOCATION), size, top - bottom))
        return EFI_OUT_OF_RESOURCES;

    TRY(AddPageAllocationHob(top - size, size, type));
    PageTop() = top - size;
    return top - size;
}

EFI_STATUS Heap::AllocatePages(EFI_MEMORY_TYPE type, size_t pages, EFI_PHYSICAL_ADDRESS* memory)
{
    if (!memory || !CanBeAllocated(type))
        return EFI_INVALID_PARAMETER;
    const uint64_t size = TRY(Allocated(CheckedMultiply(pages, EFI_PAGE_SIZE)));
    const Result<EFI_PHYSICAL_ADDRESS> fresh = TakeTopPages(type, size);
    *memory = TRY(fresh ? fresh : FindFreedPages(type, size));
    return EFI_SUCCESS;
}

EFI_STATUS Heap::FreePages(EFI_PHYSICAL_ADDRESS memory, size_t pages)
{
    const uint64_t size = CheckedMultiply(pages, EFI_PAGE_SIZE).value_or(0);
    if (size == 0 || !IsAligned(memory, EFI_PAGE_SIZE) || !CheckedAdd(memory, size - 1))
        return EFI_INVALID_PARAMETER;
    TRY(MarkPagesFreed(memory, size));
    ReturnFreedPagesToHeap();
    return EFI_SUCCESS;
}

void Heap::ReturnFreedPagesToHeap()
{
    while (EFI_HOB_MEMORY_ALLOCATION* freed = FreedRangeAt(PageTop())) {
        PageTop() += freed->MemoryLength;
        freed->Header.HobType = EFI_HOB_TYPE_UNUSED;
    }
}

} // namespace pei
