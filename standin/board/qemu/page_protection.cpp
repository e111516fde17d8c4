#include "standin/board/qemu/page_protection.h"

#include "base/machine.h"
#include "base/page_table.h"

namespace standin::board {

using namespace page_table;

// The tables themselves are read-only, so write protection goes first.
void ReleasePageProtections()
{
    const uint64_t cr0 = ReadControlRegister(CONTROL_REGISTER::Cr0);
    WriteControlRegister(CONTROL_REGISTER::Cr0, cr0 & ~kCr0WriteProtect);

    const uint64_t cr3 = ReadControlRegister(CONTROL_REGISTER::Cr3);
    ForEachTableOfPagesBelow4Gib(cr3, [](uint64_t start, uint64_t* pages) {
        FillTable(pages, start | kPageEntry, EFI_PAGE_SIZE);
    });
    WriteControlRegister(CONTROL_REGISTER::Cr3, cr3);
}

} // namespace standin::board
