#include "standin/reset/dxe_loader/environment.h"

#include <algorithm>

#include "base/address_space.h"
#include "base/image.h"
#include "base/page_table.h"
#include "pei/lib/services.h"
#include "standin/reset/descriptors.h"

namespace standin::dxe_loader {
namespace {

using namespace page_table;

// Scripts and shells nest on it.
constexpr uint64_t kStackSize = kMiB;

// Below it, each 2 MiB is one page even with pages of 1 GiB, so that guard pages can be split off.
constexpr uint64_t kDirectoriesAtLeast = 4 * kGiB;

struct ADDRESS_SPACE {
    uint64_t Size;
    uint64_t DirectoriesEnd; // above it, each GiB is one page
};

// Exactly what the firmware may touch, so that what lies beyond is refused rather than faulting.
ADDRESS_SPACE ChooseAddressSpace()
{
    const uint64_t space = ReachableAddressLimit();
    return {space, CpuHas1GbPages() ? kDirectoriesAtLeast : space};
}

// The guard pages and the tables lie within the pages of 2 MiB that map their place, which are
// then split into pages of 4 KiB: at most one more table for each 2 MiB of the whole, and two at
// the ends.
size_t TablePagesFor(const ADDRESS_SPACE& space, size_t otherPages)
{
    const size_t mapping = IdentityMapTables(space.Size, space.DirectoriesEnd);
    return mapping + DivideRoundingUp(mapping + otherPages, kEntriesPerTable - 1) + 2;
}

// Hands out zeroed pages of the allocation.
class TABLE_POOL {
public:
    TABLE_POOL(uint64_t base, size_t pages) : next_(base), end_(base + pages * EFI_PAGE_SIZE) {}

    uint64_t* Take()
    {
        if (next_ == end_)
            Fatal("too few pages for the page tables");
        auto* table = PointerTo<uint64_t>(next_);
        std::fill_n(table, kEntriesPerTable, 0);
        next_ += EFI_PAGE_SIZE;
        return table;
    }

private:
    uint64_t next_;
    uint64_t end_;
};

uint64_t* BuildIdentityMap(TABLE_POOL& pool, const ADDRESS_SPACE& space)
{
    uint64_t* top = pool.Take();
    uint64_t* pointers = nullptr;
    for (uint64_t address = 0; address < space.Size; address += kGiB) {
        const size_t index = address / kGiB % kEntriesPerTable;
        if (index == 0) {
            pointers = pool.Take();
            top[address / kBytesPerPointerTable] = AddressOf(pointers) | kTableEntry;
        }
        if (address < space.DirectoriesEnd) {
            uint64_t* directory = pool.Take();
            FillTable(directory, address | kLargePageEntry, kLargePageSize);
            pointers[index] = AddressOf(directory) | kTableEntry;
        } else {
            pointers[index] = address | kLargePageEntry;
        }
    }
    return top;
}

// The entry of the 4 KiB page at `address`, below 4 GiB, whose page of 2 MiB is split if need be.
uint64_t& PageEntry(TABLE_POOL& pool, uint64_t* top, uint64_t address)
{
    uint64_t* pointers = TableIn(top[address / kBytesPerPointerTable]);
    uint64_t* directory = TableIn(pointers[address / kGiB % kEntriesPerTable]);
    uint64_t& large = directory[address / kLargePageSize % kEntriesPerTable];
    if ((large & kLarge) != 0) {
        uint64_t* pages = pool.Take();
        FillTable(pages, (large & kAddressBits) | kPageEntry, EFI_PAGE_SIZE);
        large = AddressOf(pages) | kTableEntry;
    }
    return TableIn(large)[address / EFI_PAGE_SIZE % kEntriesPerTable];
}

} // namespace

// One allocation, from the bottom: the page tables, read-only so that a wild write faults before
// it can unmap the handler that reports it; a guard page; the stack; and another guard page.
Result<DXE_ENVIRONMENT> BuildEnvironment()
{
    const uint64_t gdt = TRY(InvokeAllocatePages(EfiBootServicesData, PagesFor(sizeof(kGdt))));
    std::copy(kGdt.begin(), kGdt.end(), PointerTo<uint64_t>(gdt));

    const ADDRESS_SPACE space = ChooseAddressSpace();
    const size_t guardedStackPages = PagesFor(kStackSize) + 2;
    const size_t tablePages = TablePagesFor(space, guardedStackPages);
    const uint64_t base =
        TRY(InvokeAllocatePages(EfiBootServicesData, tablePages + guardedStackPages));
    TABLE_POOL pool(base, tablePages);
    uint64_t* top = BuildIdentityMap(pool, space);

    const uint64_t stack = base + (tablePages + 1) * EFI_PAGE_SIZE;
    PageEntry(pool, top, stack - EFI_PAGE_SIZE) = 0;
    PageEntry(pool, top, stack + kStackSize) = 0;
    for (uint64_t page = base; page < stack - EFI_PAGE_SIZE; page += EFI_PAGE_SIZE)
        PageEntry(pool, top, page) = page | kReadOnlyPageEntry;
    return DXE_ENVIRONMENT{
        .StackTop = stack + kStackSize, .Gdt = gdt, .PageTables = AddressOf(top)};
}

} // namespace standin::dxe_loader
