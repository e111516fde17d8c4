// Copying firmware volumes into permanent memory, so that nothing is read from flash again.
#pragma once

#include "pei/foundation/foundation.h"

namespace pei {

// A platform may say in this HOB which volumes move; without it, all do. The entries follow.
inline constexpr EFI_GUID gFvMigrationControlGuid = "b4b140a5-72f6-4c21-93e4-acc4eccb2323"_guid;

struct FV_MIGRATION_CONTROL {
    struct ENTRY {
        uint32_t FvBase;
        uint32_t Flags;
    };
    static constexpr uint32_t kKeepRawCopy = 0x1;
    static constexpr uint32_t kMigrateEarly = 0x2;

    uint8_t MigrateAll;
    uint32_t EntryCount;
};
static_assert(sizeof(FV_MIGRATION_CONTROL) == 8);

// One such HOB for each volume that has moved.
inline constexpr EFI_GUID gMigratedFvRecordGuid = "c1ab12f7-74aa-408d-a2f4-c6cefd179871"_guid;

struct MIGRATED_FV_RECORD {
    uint32_t SourceBase;
    uint32_t MigratedBase;
    uint32_t Size;
    uint32_t RawCopyBase; // a copy whose images are not relocated, or 0
};

// Installed, without an interface, when all have moved.
inline constexpr EFI_GUID gMemoryMigrationMarkerGuid = "c79dc53b-afcd-4a6a-ad94-a76a3fa9e9c2"_guid;

// The volume that holds the foundation's own file.
const PEI_FV_RECORD& FoundationVolume(const VolumeTable& volumes);

// Before the foundation is shadowed: the volumes that asked for it, never the foundation's own.
void MigrateEarlyVolumes(PEI_FOUNDATION_DATA& data);

// After: `shadow` is the running copy of the foundation, or null if there is none.
void MigrateRemainingVolumes(PEI_FOUNDATION_DATA& data, const void* shadow);

} // namespace pei
