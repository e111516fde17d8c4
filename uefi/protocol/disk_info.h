// Disk Information: what a drive says about itself, in the form of its interface.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDiskInfoProtocolGuid = "d432a67f-14dc-484b-b3bb-3f0291849327"_guid;
inline constexpr EFI_GUID gDiskInfoIdeGuid = "5e948fe3-26d3-42b5-af17-610287188dec"_guid;
inline constexpr EFI_GUID gDiskInfoScsiGuid = "08f74baa-ea36-41d9-9521-21a70f8780bc"_guid;
inline constexpr EFI_GUID gDiskInfoAhciGuid = "9e498932-4abc-45af-a34d-0247787be7c6"_guid;
inline constexpr EFI_GUID gDiskInfoUfsGuid = "4b3029cc-6b98-47fb-bc96-76dcb80441f0"_guid;
inline constexpr EFI_GUID gDiskInfoSdMmcGuid = "8deec992-d39c-4a5c-ab6b-986e14242b9d"_guid;

struct EFI_DISK_INFO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDiskInfoProtocolGuid;
    using SELF = EFI_DISK_INFO_PROTOCOL;

    EFI_GUID Interface;
    EFI_STATUS (*Inquiry)(SELF* self, void* data, uint32_t* size);
    EFI_STATUS (*Identify)(SELF* self, void* data, uint32_t* size);
    EFI_STATUS (*SenseData)(SELF* self, void* data, uint32_t* size, uint8_t* count);
    EFI_STATUS (*WhichIde)(SELF* self, uint32_t* channel, uint32_t* device);
};
static_assert(sizeof(EFI_DISK_INFO_PROTOCOL) == 48);
