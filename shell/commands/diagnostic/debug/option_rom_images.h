// The chain of images in a PCI option ROM file, whose bytes may hold anything.
#pragma once

#include "base/byte_reader.h"
#include "base/result.h"
#include "uefi/option_rom.h"

namespace shell::debug1 {

struct ROM_IMAGE {
    EFI_PCI_EXPANSION_ROM_HEADER Header;
    PCI_DATA_STRUCTURE Data;
    Bytes Contents;
};

// The image at the reader, which moves past it. EFI_VOLUME_CORRUPTED is worth a complaint;
// EFI_NOT_FOUND just ends the chain.
Result<ROM_IMAGE> ReadRomImage(ByteReader& rom);

// The UEFI driver in the image, as it is stored; empty for an image that holds none.
Bytes RomDriverIn(const ROM_IMAGE& image);

} // namespace shell::debug1
