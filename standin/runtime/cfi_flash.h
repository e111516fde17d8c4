// QEMU's second flash: an 8-bit chip with the Intel command set, just below the ROM.
#pragma once

#include "standin/runtime/flash.h"

namespace standin::runtime {

struct CFI_PROBE {
    FLASH_PROTOCOL* Flash; // null unless the chip has the size of variables.rom
    size_t FoundSize;      // 0 when there is no chip
};

// The chip's range becomes part of the runtime memory map.
CFI_PROBE ProbeCfiFlash();

void ConvertCfiFlashAddress();

} // namespace standin::runtime
