#include "standin/reset/dxe_loader/environment.h"

#include <algorithm>

#include "base/hob.h"
#include "pei/lib/services.h"
#include "standin/reset/descriptors.h"

namespace standin::dxe_loader {
namespace {

// Scripts and shells nest on it.
constexpr uint64_t kStackSize = kMiB;

constexpr unsigned kMinAddressWidth = 32;
constexpr unsigned kMaxAddressWidth = 48; // what four levels of tables reach
constexpr uint64_t kLargePageSize = 2 * kMiB;
constexpr uint64_t kEntriesPerTable = 512;

// Accessed and dirty from the start, which spares the processor writing to the tables.
constexpr uint64_t kTableEntry = 0x23;     // present, writable, accessed
constexpr uint64_t kLargePageEntry = 0xE3; // the same, dirty and large

uint64_t AddressSpaceSize()
{
    unsigned width = kMinAddressWidth;
    for (const EFI_HOB_CPU& cpu : HobsOf<EFI_HOB_CPU>())
        width = std::clamp<unsigned>(cpu.SizeOfMemorySpace, width, kMaxAddressWidth);
    return uint64_t{1} << width;
}

// One level's tables, back to back: `count` entries that go up by `step` from `first`.
Result<uint64_t> BuildTables(uint64_t first, uint64_t step, uint64_t count)
{
    const size_t pages = DivideRoundingUp(count, kEntriesPerTable);
    const uint64_t address = TRY(InvokeAllocatePages(EfiBootServicesData, pages));
    auto* entries = PointerTo<uint64_t>(address);
#pragma clang loop unroll_count(8)
    for (uint64_t i = 0; i < count; i++)
        entries[i] = first + i * step;
    std::fill(entries + count, entries + pages * kEntriesPerTable, 0);
    return address;
}

Result<uint64_t> BuildIdentityMap(uint64_t size)
{
    uint64_t count = size / kLargePageSize;
    const uint64_t directories = TRY(BuildTables(kLargePageEntry, kLargePageSize, count));
    count = DivideRoundingUp(count, kEntriesPerTable);
    const uint64_t pointers = TRY(BuildTables(directories | kTableEntry, EFI_PAGE_SIZE, count));
    count = DivideRoundingUp(count, kEntriesPerTable);
    return BuildTables(pointers | kTableEntry, EFI_PAGE_SIZE, count);
}

} // namespace

Result<DXE_ENVIRONMENT> BuildEnvironment()
{
    const uint64_t gdt = TRY(InvokeAllocatePages(EfiBootServicesData, PagesFor(sizeof(kGdt))));
    std::copy(kGdt.begin(), kGdt.end(), PointerTo<uint64_t>(gdt));
    const uint64_t pageTables = TRY(BuildIdentityMap(AddressSpaceSize()));
    const uint64_t stack = TRY(InvokeAllocatePages(EfiBootServicesData, PagesFor(kStackSize)));
    return DXE_ENVIRONMENT{.StackTop = stack + kStackSize, .Gdt = gdt, .PageTables = pageTables};
}

} // namespace standin::dxe_loader
