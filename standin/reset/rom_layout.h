// Where things are in the ROM, which ends at 4 GiB. tools/build_rom.py writes it:
//
//     [variable flash] | PEI volume | DXE volume | ... | reset code (the last 64 KiB), ROM_TRAILER
#pragma once

#include "base/arithmetic.h"
#include "base/memory.h"

namespace standin {

struct ROM_TRAILER {
    uint8_t ResetVector[4]; // a near jump to the reset code
    uint32_t PeiVolume;
    uint32_t DxeVolume;
    uint32_t RomSize;
};
static_assert(sizeof(ROM_TRAILER) == 16);

constexpr uint64_t kRomEnd = 4 * kGiB;

// What the second flash holds: the variables.
constexpr size_t kVariableFlashSize = 512 * kKiB;

inline const ROM_TRAILER& RomTrailer()
{
    return *PointerTo<const ROM_TRAILER>(kRomEnd - sizeof(ROM_TRAILER));
}

// The second flash, if the machine has one, ends here.
inline uint64_t RomBase()
{
    return kRomEnd - RomTrailer().RomSize;
}

} // namespace standin
