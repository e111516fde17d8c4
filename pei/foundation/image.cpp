// The settings that PeiFoundation is built with.
#include "base/build_setting.h"
#include "pei/foundation/settings.h"

const pei::FOUNDATION_SETTINGS& pei::Settings()
{
    static constexpr FOUNDATION_SETTINGS kSettings = {
        .MigrateFvs = BuildSetting("MigrateFvs", false),
        .ShadowOnBoot = BuildSetting("ShadowOnBoot", true),
        .ShadowOnS3 = BuildSetting("ShadowOnS3", false),
        .SearchTeFirst = BuildSetting("SearchTeFirst", true),
        .MaxPeiStackSize = BuildSetting<uint64_t>("MaxPeiStackSize", 0x20000),
        .FixedLoadBase = BuildSetting<uint64_t>("FixedLoadBase", 0),
        .PeiCodePages = BuildSetting<size_t>("PeiCodePages", 0),
        .BootTimeCodePages = BuildSetting<size_t>("BootTimeCodePages", 0),
        .RuntimeCodePages = BuildSetting<size_t>("RuntimeCodePages", 0),
    };
    return kSettings;
}
