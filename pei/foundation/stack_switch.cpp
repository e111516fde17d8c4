// Permanent memory is laid out from the bottom up: the stack, the holes (what else there was in
// temporary RAM), the heap. Pages come from the top down.
#include "pei/foundation/stack_switch.h"

#include <algorithm>

#include "pei/foundation/status_codes.h"
#include "pei/lib/hob_builder.h"
#include "pei/lib/stop_boot.h"
#include "uefi/ppi/sec.h"

namespace pei {
namespace {

constexpr uint64_t kHeapAlignment = 8;

struct TEMPORARY_RAM {
    Bytes Whole;
    Bytes Heap;
    Bytes Stack;

    explicit TEMPORARY_RAM(const EFI_SEC_PEI_HAND_OFF& sec)
        : Whole(BytesAt(sec.TemporaryRamBase, sec.TemporaryRamSize)),
          Heap(BytesAt(sec.PeiTemporaryRamBase, sec.PeiTemporaryRamSize)),
          Stack(BytesAt(sec.StackBase, sec.StackSize))
    {}

    // What lies below, between and above the heap and the stack.
    std::array<Bytes, 3> Holes() const
    {
        auto between = [](const uint8_t* start, const uint8_t* end) {
            return start < end ? Bytes(start, end) : Bytes();
        };
        auto endOf = [](Bytes range) { return range.data() + range.size(); };
        const Bytes lower = Heap.data() < Stack.data() ? Heap : Stack;
        const Bytes higher = Heap.data() < Stack.data() ? Stack : Heap;
        return {
            between(Whole.data(), lower.data()),
            between(endOf(lower), higher.data()),
            between(endOf(higher), endOf(Whole)),
        };
    }
};

void StopUnless(bool memorySuffices)
{
    if (!memorySuffices)
        StopBoot(kMemoryNotInstalled);
}

void Copy(Bytes from, EFI_PHYSICAL_ADDRESS to, AddressMap& moved)
{
    MoveBytes(PointerTo(to), from.data(), from.size());
    moved.Add(from, to);
}

// The pages go to the top of permanent memory, and their allocation HOBs say so from now on.
void MigrateTemporaryPages(Heap& memory, EFI_PHYSICAL_ADDRESS lowest, AddressMap& moved)
{
    const EFI_HOB_HANDOFF_INFO_TABLE& phit = *memory.HobList;
    const Bytes pages =
        BytesAt(PointerTo(phit.EfiFreeMemoryTop), phit.EfiMemoryTop - phit.EfiFreeMemoryTop);
    if (pages.empty())
        return;
    StopUnless(FitsWithin(AlignUp(lowest, EFI_PAGE_SIZE), pages.size(), memory.FreeMemoryTop));
    memory.FreeMemoryTop = AlignDown(memory.FreeMemoryTop - pages.size(), EFI_PAGE_SIZE);
    Copy(pages, memory.FreeMemoryTop, moved);
    for (const EFI_HOB_MEMORY_ALLOCATION& allocation : HobsOf<EFI_HOB_MEMORY_ALLOCATION>())
        moved.Rebase(allocation.MemoryBaseAddress);
}

// The PPI copies all of temporary RAM, stack first, moves the IDT, and returns on the new stack.
[[noreturn]] void SwitchThroughPpi(PEI_FOUNDATION_DATA& data,
                                   const EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI& support,
                                   EFI_PHYSICAL_ADDRESS topOfNewStack)
{
    const TEMPORARY_RAM old(data.SecCoreData);
    const EFI_PHYSICAL_ADDRESS stackCopy = topOfNewStack - old.Stack.size();
    StopUnless(FitsWithin(stackCopy, old.Whole.size(), data.Memory.FreeMemoryTop));

    AddressMap moved;
    MigrateTemporaryPages(data.Memory, stackCopy + old.Whole.size(), moved);
    moved.Add(old.Heap, topOfNewStack);
    moved.Add(old.Stack, stackCopy);

    // Pointers to this very frame that the compiler holds on to are about to become stale.
    PEI_FOUNDATION_DATA& movedData = *moved.Translate(&data);
    const AddressMap& movedMap = *moved.Translate(&moved);
    support.TemporaryRamMigration(&data.Services, AddressOf(old.Whole.data()), stackCopy,
                                  old.Whole.size());
    ContinueAfterSwitch(movedData, movedMap);
}

// Temporary RAM stays intact, so the old record serves until the second pass has copied it.
[[noreturn]] void SwitchByCopying(PEI_FOUNDATION_DATA& data, EFI_PHYSICAL_ADDRESS topOfNewStack)
{
    const TEMPORARY_RAM old(data.SecCoreData);
    AddressMap moved;
    MigrateTemporaryPages(data.Memory, topOfNewStack, moved);
    StopUnless(!IsError(RelocatePeiServicesSlot()));

    EFI_PHYSICAL_ADDRESS next = topOfNewStack;
    for (const Bytes hole : old.Holes()) {
        StopUnless(FitsWithin(next, hole.size(), data.Memory.FreeMemoryTop));
        Copy(hole, next, moved);
        next += hole.size();
    }

    const EFI_PHYSICAL_ADDRESS newHeap = AlignUp(next, kHeapAlignment);
    const Bytes usedHeap =
        old.Heap.first(data.Memory.HobList->EfiFreeMemoryBottom - AddressOf(old.Heap.data()));
    StopUnless(FitsWithin(newHeap, usedHeap.size(), data.Memory.FreeMemoryTop));
    Copy(usedHeap, newHeap, moved);
    Copy(old.Stack, topOfNewStack - old.Stack.size(), moved);

    // The new stack begins below the live part of the copy, where SEC may keep its descriptors.
    const EFI_PHYSICAL_ADDRESS liveBottom = AddressOf(__builtin_frame_address(0));
    RunOnNewStack(ContinueAfterSwitch, data, moved, moved.Translate(liveBottom));
}

} // namespace

void SwitchStackIfMemoryInstalled(PEI_FOUNDATION_DATA& data)
{
    Heap& memory = data.Memory;
    if (!memory.SwitchStackPending)
        return;
    StopUnless(!IsError(data.FixedLoad.Reserve(memory)));

    const uint64_t newStackSize =
        std::min(AlignUp(memory.MemoryLength / 2, EFI_PAGE_SIZE), Settings().MaxPeiStackSize);
    StopUnless(data.SecCoreData.StackSize <= newStackSize);
    StopUnless(FitsWithin(memory.MemoryBegin, newStackSize, memory.FreeMemoryTop));
    StopUnless(!IsError(AddStackHob(memory.MemoryBegin, newStackSize)));

    const EFI_PHYSICAL_ADDRESS topOfNewStack = memory.MemoryBegin + newStackSize;
    if (const auto* support = LocatePpi<EFI_PEI_TEMPORARY_RAM_SUPPORT_PPI>())
        SwitchThroughPpi(data, *support, topOfNewStack);
    SwitchByCopying(data, topOfNewStack);
}

} // namespace pei
