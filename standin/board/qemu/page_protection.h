// What the DXE loader protects with the page tables, and what stops at ExitBootServices.
#pragma once

namespace standin::board {

// The guard pages and the read-only page tables are boot services data, which belongs to the
// operating system's loader after ExitBootServices; one that still runs on these tables may use
// it. So every page below 4 GiB that the loader split off is mapped again, present and writable,
// and the firmware no longer honours read-only pages.
void ReleasePageProtections();

} // namespace standin::board
