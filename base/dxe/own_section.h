// The sections of an image's own file in the firmware volume that it was loaded from.
#pragma once

#include "base/pool.h"
#include "uefi/pi/firmware_volume.h"

// `instance` counts the sections of that type from 0. A PE32 section serves in place of a TE one.
Result<PoolArray<uint8_t>> ReadOwnSection(EFI_SECTION_TYPE type, size_t instance);
