// The foundation's own firmware volume PPI, which reads the formats FFS2 and FFS3.
#pragma once

#include "uefi/ppi/firmware_volume.h"

namespace pei {

// Searching for this type finds all that the dispatcher deals with: PEIMs and volume images.
constexpr EFI_FV_FILETYPE kPeimDispatchFileType = 0xFF;

// One for each format.
extern const EFI_PEI_PPI_DESCRIPTOR kFfsPpiDescriptors[2];

} // namespace pei
