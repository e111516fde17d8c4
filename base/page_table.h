// The entries of the four levels of x64 page tables that the firmware's identity map is made of.
#pragma once

#include "base/arithmetic.h"
#include "base/memory.h"
#include "uefi/memory.h"

namespace page_table {

constexpr uint64_t kEntriesPerTable = 512;
constexpr uint64_t kBytesPerPointerTable = 512 * kGiB;
constexpr uint64_t kLargePageSize = 2 * kMiB;

// Accessed and dirty from the start, which spares the processor writing to the tables.
constexpr uint64_t kPresent = 1 << 0;
constexpr uint64_t kWritable = 1 << 1;
constexpr uint64_t kAccessed = 1 << 5;
constexpr uint64_t kDirty = 1 << 6;
constexpr uint64_t kLarge = 1 << 7;
constexpr uint64_t kTableEntry = kPresent | kWritable | kAccessed;
constexpr uint64_t kReadOnlyPageEntry = kPresent | kAccessed | kDirty;
constexpr uint64_t kPageEntry = kReadOnlyPageEntry | kWritable;
constexpr uint64_t kLargePageEntry = kPageEntry | kLarge;
constexpr uint64_t kAddressBits = 0x000FFFFFFFFFF000;

// The bit of CR0 that makes read-only pages read-only for the firmware too.
constexpr uint64_t kCr0WriteProtect = 1 << 16;

// How many tables map the first `size` bytes one to one: the top table, a pointer table for each
// 512 GiB, and a directory for each GiB below `directoriesEnd`, which is mapped in pages of 2 MiB.
// Above it, each GiB is one page. Both are multiples of a GiB.
constexpr uint64_t IdentityMapTables(uint64_t size, uint64_t directoriesEnd)
{
    return 1 + DivideRoundingUp(size, kBytesPerPointerTable) + directoriesEnd / kGiB;
}

inline uint64_t* TableIn(uint64_t entry)
{
    return PointerTo<uint64_t>(entry & kAddressBits);
}

// Whether the entry of a directory or above points to a table rather than mapping a page.
inline bool PointsToTable(uint64_t entry)
{
    return (entry & kPresent) != 0 && (entry & kLarge) == 0;
}

inline void FillTable(uint64_t* table, uint64_t first, uint64_t step)
{
#pragma clang loop unroll_count(8)
    for (uint64_t i = 0; i < kEntriesPerTable; i++)
        table[i] = first + i * step;
}

// Calls `visit(start, table)` for each table of 4 KiB pages that maps the 2 MiB from `start`, below
// 4 GiB, where the firmware splits its pages.
void ForEachTableOfPagesBelow4Gib(uint64_t topTable, auto visit)
{
    const uint64_t* pointers = TableIn(TableIn(topTable)[0]);
    for (uint64_t gib = 0; gib < 4; gib++) {
        if (!PointsToTable(pointers[gib]))
            continue;
        const uint64_t* directory = TableIn(pointers[gib]);
        for (uint64_t index = 0; index < kEntriesPerTable; index++) {
            if (PointsToTable(directory[index]))
                visit(gib * kGiB + index * kLargePageSize, TableIn(directory[index]));
        }
    }
}

} // namespace page_table
