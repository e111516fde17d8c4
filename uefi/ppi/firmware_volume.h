// The PPIs that read a volume's format, announce a volume, and name the foundation's own.
#pragma once

#include "uefi/pi/pei_services.h"

constexpr uint32_t EFI_PEI_FIRMWARE_VOLUME_PPI_SIGNATURE = Signature("PFVP");
constexpr uint32_t EFI_PEI_FIRMWARE_VOLUME_PPI_REVISION = 0x00010030;

// Installed under the GUID of the format that it reads.
struct EFI_PEI_FIRMWARE_VOLUME_PPI {
    using SELF = const EFI_PEI_FIRMWARE_VOLUME_PPI*;

    EFI_STATUS(*ProcessVolume)
    (SELF self, const void* buffer, size_t size, EFI_PEI_FV_HANDLE* volume);
    EFI_STATUS(*FindFileByType)
    (SELF self, EFI_FV_FILETYPE type, EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE* file);
    EFI_STATUS(*FindFileByName)
    (SELF self, const EFI_GUID* name, EFI_PEI_FV_HANDLE* volume, EFI_PEI_FILE_HANDLE* file);
    EFI_STATUS (*GetFileInfo)(SELF self, EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO* info);
    EFI_STATUS (*GetVolumeInfo)(SELF self, EFI_PEI_FV_HANDLE volume, EFI_FV_INFO* info);
    EFI_STATUS(*FindSectionByType)
    (SELF self, EFI_SECTION_TYPE type, EFI_PEI_FILE_HANDLE file, const void** data);

    // These two exist only where Signature and Revision say so.
    EFI_STATUS (*GetFileInfo2)(SELF self, EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO2* info);
    EFI_STATUS(*FindSectionByType2)
    (SELF self, EFI_SECTION_TYPE type, size_t instance, EFI_PEI_FILE_HANDLE file, const void** data,
     uint32_t* authenticationStatus);
    uint32_t Signature;
    uint32_t Revision;
};

inline constexpr EFI_GUID gFirmwareVolumeInfoPpiGuid = "49edb1c1-bf21-4761-bb12-eb0031aabb39"_guid;

struct EFI_PEI_FIRMWARE_VOLUME_INFO_PPI {
    static constexpr const EFI_GUID& kGuid = gFirmwareVolumeInfoPpiGuid;

    EFI_GUID FvFormat;
    const void* FvInfo;
    uint32_t FvInfoSize;
    const EFI_GUID* ParentFvName;
    const EFI_GUID* ParentFileName;
};
static_assert(sizeof(EFI_PEI_FIRMWARE_VOLUME_INFO_PPI) == 48);

inline constexpr EFI_GUID gFirmwareVolumeInfo2PpiGuid = "ea7ca24b-ded5-4dad-a389-bf827e8f9b38"_guid;

struct EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI {
    static constexpr const EFI_GUID& kGuid = gFirmwareVolumeInfo2PpiGuid;

    EFI_PEI_FIRMWARE_VOLUME_INFO_PPI Info;
    uint32_t AuthenticationStatus;
};
static_assert(sizeof(EFI_PEI_FIRMWARE_VOLUME_INFO2_PPI) == 56);

inline constexpr EFI_GUID gCoreFvLocationPpiGuid = "52888eae-5b10-47d0-a87f-b822aba0caf4"_guid;

struct EFI_PEI_CORE_FV_LOCATION_PPI {
    static constexpr const EFI_GUID& kGuid = gCoreFvLocationPpiGuid;

    const void* PeiCoreFvLocation;
};
