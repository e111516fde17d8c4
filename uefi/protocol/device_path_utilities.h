// Device Path Utilities: building new paths from old ones. Results are pool memory.
#pragma once

#include "uefi/protocol/device_path.h"

inline constexpr EFI_GUID gDevicePathUtilitiesProtocolGuid =
    "0379be4e-d706-437d-b037-edb82fb772a4"_guid;

struct EFI_DEVICE_PATH_UTILITIES_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDevicePathUtilitiesProtocolGuid;
    using PATH = EFI_DEVICE_PATH_PROTOCOL;

    size_t (*GetDevicePathSize)(const PATH* path);
    PATH* (*DuplicateDevicePath)(const PATH* path);
    PATH* (*AppendDevicePath)(const PATH* first, const PATH* second);
    PATH* (*AppendDeviceNode)(const PATH* path, const PATH* node);
    PATH* (*AppendDevicePathInstance)(const PATH* path, const PATH* instance);
    PATH* (*GetNextDevicePathInstance)(const PATH** path, size_t* instanceSize);
    bool (*IsDevicePathMultiInstance)(const PATH* path);
    PATH* (*CreateDeviceNode)(uint8_t type, uint8_t subType, uint16_t length);
};
static_assert(sizeof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL) == 64);
