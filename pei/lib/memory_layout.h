// The fixed places in RAM that the PEI phase runs from. tools/build_rom.py reads the volumes' here.
#pragma once

#include "base/build_setting.h"
#include "uefi/types.h"

namespace pei {

// Keeps from the operating system all the memory that a resume from suspend to RAM runs in.
constexpr bool kS3Supported = BuildSetting("S3Supported", false);

struct MEMORY_REGION {
    uint64_t Base;
    uint64_t Size;

    constexpr uint64_t End() const { return Base + Size; }
};

constexpr MEMORY_REGION kSecPageTables = {0x800000, 0x6000};
constexpr MEMORY_REGION kSavedRecordTable = {0x806000, 0x1000};
constexpr MEMORY_REGION kSecData = {0x807000, 0x1000};
constexpr MEMORY_REGION kTemporaryRam = {0x810000, 0x10000};
constexpr MEMORY_REGION kPeiVolume = {0x820000, 0xE0000};
constexpr MEMORY_REGION kDxeVolume = {0x900000, 0xB00000};

} // namespace pei
