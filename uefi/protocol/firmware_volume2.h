// Firmware Volume 2: the files of a firmware volume, and their sections.
#pragma once

#include "uefi/pi/firmware_volume.h"

inline constexpr EFI_GUID gFirmwareVolume2ProtocolGuid =
    "220e73b6-6bdb-4413-8405-b974b108619a"_guid;

constexpr uint64_t EFI_FV2_READ_ENABLE_CAP = 0x2;
constexpr uint64_t EFI_FV2_READ_STATUS = 0x4;

// The two readers allocate from the pool when `*buffer` is null.
struct EFI_FIRMWARE_VOLUME2_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gFirmwareVolume2ProtocolGuid;
    using SELF = EFI_FIRMWARE_VOLUME2_PROTOCOL;

    EFI_STATUS (*GetVolumeAttributes)(SELF* self, uint64_t* attributes);
    EFI_STATUS (*SetVolumeAttributes)(SELF* self, uint64_t* attributes);
    EFI_STATUS(*ReadFile)
    (SELF* self, const EFI_GUID* name, void** buffer, size_t* bufferSize, EFI_FV_FILETYPE* type,
     EFI_FV_FILE_ATTRIBUTES* attributes, uint32_t* authenticationStatus);
    EFI_STATUS(*ReadSection)
    (SELF* self, const EFI_GUID* name, EFI_SECTION_TYPE type, size_t instance, void** buffer,
     size_t* bufferSize, uint32_t* authenticationStatus);
    EFI_STATUS (*WriteFile)(SELF* self, uint32_t fileCount, uint32_t policy, const void* files);
    EFI_STATUS(*GetNextFile)
    (SELF* self, void* key, EFI_FV_FILETYPE* type, EFI_GUID* name,
     EFI_FV_FILE_ATTRIBUTES* attributes, size_t* size);
    uint32_t KeySize;
    EFI_HANDLE ParentHandle;
    EFI_STATUS (*GetInfo)(SELF* self, const EFI_GUID* type, size_t* bufferSize, void* buffer);
    EFI_STATUS (*SetInfo)(SELF* self, const EFI_GUID* type, size_t bufferSize, const void* buffer);
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME2_PROTOCOL) == 80);
