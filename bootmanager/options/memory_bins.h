// Sizing the bins in which the next boot keeps each type of memory together.
#pragma once

#include "uefi/pi/hob.h"

namespace boot {

// A bin grows to a quarter more than is in use. It shrinks, to that, only on a boot with default
// settings, and only when it is more than half as large again as what is in use.
uint32_t NextBinSize(uint32_t previous, uint32_t inUse, EFI_BOOT_MODE bootMode);

// Stores "MemoryTypeInformation" when it is absent or a bin has changed. `booting` says that an
// operating system is about to start.
void UpdateMemoryTypeBins(bool booting);

} // namespace boot
