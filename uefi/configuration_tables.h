// The smaller configuration tables of UEFI: their GUIDs, and the layouts of those that we read.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gMpsTableGuid = "eb9d2d2f-2d88-11d3-9a16-0090273fc14d"_guid;
inline constexpr EFI_GUID gMemoryAttributesTableGuid = "dcfa911d-26eb-469f-a220-38b7dc461220"_guid;
inline constexpr EFI_GUID gRtPropertiesTableGuid = "eb66918a-7eef-402a-842e-931d21c38ae9"_guid;
inline constexpr EFI_GUID gSystemResourceTableGuid = "b122a263-3661-4f68-9929-78f8b0d62180"_guid;
inline constexpr EFI_GUID gDebugImageInfoTableGuid = "49152e77-1ada-4764-b7a2-7afefed95e8b"_guid;
inline constexpr EFI_GUID gImageExecutionTableGuid = "d719b2cb-3d3a-4596-a3bc-dad00e67656f"_guid;
inline constexpr EFI_GUID gJsonConfigDataTableGuid = "87367f87-1119-41ce-aaec-8be0111f558a"_guid;
inline constexpr EFI_GUID gJsonCapsuleDataTableGuid = "35e7a725-8dd2-4cac-8011-33cda8109056"_guid;
inline constexpr EFI_GUID gJsonCapsuleResultTableGuid = "dbc461c3-b3de-422a-b9b4-9886fd49a1e5"_guid;
inline constexpr EFI_GUID gConformanceProfilesTableGuid =
    "36122546-f7e7-4c8f-bd9b-eb8525b50c0b"_guid;

struct EFI_RT_PROPERTIES_TABLE {
    uint16_t Version;
    uint16_t Length;
    uint32_t RuntimeServicesSupported;
};

// The table is a 64-bit count and then these, each followed by a name and more.
struct EFI_IMAGE_EXECUTION_INFO {
    uint32_t Action;
    uint32_t InfoSize; // of the whole entry
};

// The profiles' GUIDs follow.
struct EFI_CONFORMANCE_PROFILES_TABLE {
    uint16_t Version;
    uint16_t NumberOfProfiles;
};
