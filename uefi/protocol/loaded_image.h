// Loaded Image: where an image came from, where it lies and how it is unloaded.
#pragma once

#include "uefi/system_table.h"

inline constexpr EFI_GUID gLoadedImageProtocolGuid = "5b1b31a1-9562-11d2-8e3f-00a0c969723b"_guid;
inline constexpr EFI_GUID gLoadedImageDevicePathProtocolGuid =
    "bc62157e-3e33-4fec-9920-2d3b36d750df"_guid;

constexpr uint32_t EFI_LOADED_IMAGE_PROTOCOL_REVISION = 0x1000;

struct EFI_LOADED_IMAGE_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gLoadedImageProtocolGuid;

    uint32_t Revision;
    EFI_HANDLE ParentHandle;
    EFI_SYSTEM_TABLE* SystemTable;
    EFI_HANDLE DeviceHandle;
    EFI_DEVICE_PATH_PROTOCOL* FilePath;
    void* Reserved;
    uint32_t LoadOptionsSize;
    void* LoadOptions;
    void* ImageBase;
    uint64_t ImageSize;
    EFI_MEMORY_TYPE ImageCodeType;
    EFI_MEMORY_TYPE ImageDataType;
    EFI_STATUS (*Unload)(EFI_HANDLE image);
};
static_assert(sizeof(EFI_LOADED_IMAGE_PROTOCOL) == 96);
