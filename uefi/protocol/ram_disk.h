// RAM Disk: makes a disk of a range of memory.
#pragma once

#include "uefi/protocol/device_path.h"

inline constexpr EFI_GUID gRamDiskProtocolGuid = "ab38a0df-6873-44a9-87e6-d4eb56148449"_guid;

inline constexpr EFI_GUID gVirtualDiskGuid = "77ab535a-45fc-624b-5560-f7b281d1f96e"_guid;
inline constexpr EFI_GUID gVirtualCdGuid = "3d5abd30-4175-87ce-6d64-d2ade523c4bb"_guid;
inline constexpr EFI_GUID gPersistentVirtualDiskGuid = "5cea02c9-4d07-69d3-269f-4496fbe096f9"_guid;
inline constexpr EFI_GUID gPersistentVirtualCdGuid = "08018188-42cd-bb48-100f-5387d53ded3d"_guid;

struct EFI_RAM_DISK_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gRamDiskProtocolGuid;

    EFI_STATUS(*Register)
    (uint64_t base, uint64_t size, const EFI_GUID* type, const EFI_DEVICE_PATH_PROTOCOL* parentPath,
     EFI_DEVICE_PATH_PROTOCOL** path);
    EFI_STATUS (*Unregister)(const EFI_DEVICE_PATH_PROTOCOL* path);
};
