// The settings that PeiFoundation is built with.
#include "pei/foundation/settings.h"

const pei::FOUNDATION_SETTINGS& pei::Settings()
{
    static constexpr FOUNDATION_SETTINGS kSettings = {
        .MigrateFvs = false,
        .ShadowOnBoot = true,
        .ShadowOnS3 = false,
        .SearchTeFirst = true,
        .MaxPeiStackSize = 0x20000,
        .FixedLoadBase = 0,
        .PeiCodePages = 0,
        .BootTimeCodePages = 0,
        .RuntimeCodePages = 0,
    };
    return kSettings;
}
