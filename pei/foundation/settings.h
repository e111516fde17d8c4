// The foundation's build settings; image.cpp has their values.
#pragma once

#include "uefi/types.h"

namespace pei {

struct FOUNDATION_SETTINGS {
    // Copy the volumes into permanent memory, and run everything from there.
    bool MigrateFvs;

    // Run the foundation and the later PEIMs from copies in permanent memory.
    bool ShadowOnBoot;
    bool ShadowOnS3;

    bool SearchTeFirst;
    uint64_t MaxPeiStackSize;

    // Any value but zero turns on loading at fixed addresses, in areas of these sizes.
    uint64_t FixedLoadBase;
    size_t PeiCodePages;
    size_t BootTimeCodePages;
    size_t RuntimeCodePages;
};

const FOUNDATION_SETTINGS& Settings();

} // namespace pei
