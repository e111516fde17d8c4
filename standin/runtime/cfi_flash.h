// QEMU's second flash: an 8-bit chip with the Intel command set, just below the ROM.
#pragma once

#include "standin/board/flash.h"

namespace standin::runtime {

// Null when the machine has none. The chip's range becomes part of the runtime memory map.
FLASH_PROTOCOL* ProbeCfiFlash();

void ConvertCfiFlashAddress();

} // namespace standin::runtime
