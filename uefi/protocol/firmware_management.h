// Firmware Management: the updatable images of a device. Only their description is asked for here.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gFirmwareManagementProtocolGuid =
    "86c77a67-0b97-4633-a187-49104d0685c7"_guid;

constexpr uint32_t EFI_FIRMWARE_IMAGE_DESCRIPTOR_VERSION = 4;

// An older version of the descriptor ends earlier.
struct EFI_FIRMWARE_IMAGE_DESCRIPTOR {
    uint8_t ImageIndex;
    EFI_GUID ImageTypeId;
    uint64_t ImageId;
    const char16_t* ImageIdName;
    uint32_t Version;
    const char16_t* VersionName;
    size_t Size;
    uint64_t AttributesSupported;
    uint64_t AttributesSetting;
    uint64_t Compatibilities;
    uint32_t LowestSupportedImageVersion; // since version 2
    uint32_t LastAttemptVersion;          // since version 3
    uint32_t LastAttemptStatus;           // since version 3
    uint64_t HardwareInstance;            // since version 3
    const void* Dependencies;             // since version 4
};
static_assert(sizeof(EFI_FIRMWARE_IMAGE_DESCRIPTOR) == 120);

struct EFI_FIRMWARE_MANAGEMENT_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gFirmwareManagementProtocolGuid;
    using SELF = EFI_FIRMWARE_MANAGEMENT_PROTOCOL;

    EFI_STATUS(*GetImageInfo)
    (SELF* self, size_t* imageInfoSize, void* imageInfo, uint32_t* descriptorVersion,
     uint8_t* descriptorCount, size_t* descriptorSize, uint32_t* packageVersion,
     char16_t** packageVersionName);
    void* GetImage;
    void* SetImage;
    void* CheckImage;
    void* GetPackageInfo;
    void* SetPackageInfo;
};
