// Loading images at addresses that the build has chosen, which keeps them the same for a debugger.
#pragma once

#include "base/pe_loader.h"
#include "pei/foundation/heap.h"

namespace pei {

// From the top of memory down: a reserved block, runtime code, boot-time code, then PEI memory,
// whose top is the PEI code area. Unless the settings ask for all this, nothing here does anything.
class FixedLoadArea {
public:
    // Moves the announced PEI memory to its place, before the foundation goes there.
    EFI_STATUS Reserve(Heap& memory);
    void AllocateBitmap();

    // The image's own address, when it has one and `size` bytes there are free.
    std::optional<EFI_PHYSICAL_ADDRESS> Claim(const PE_IMAGE_LOAD_CONTEXT& image, uint64_t size);

private:
    EFI_PHYSICAL_ADDRESS fixedLoadTop_ = 0;
    uint64_t* fixedPageBitmap_ = nullptr; // the pages of the PEI code area that are taken
};

} // namespace pei
