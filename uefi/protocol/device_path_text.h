// Device Path to Text and Device Path from Text. Results are pool memory.
#pragma once

#include "uefi/protocol/device_path.h"

inline constexpr EFI_GUID gDevicePathToTextProtocolGuid =
    "8b843e20-8132-4852-90cc-551a4e4a7f1c"_guid;
inline constexpr EFI_GUID gDevicePathFromTextProtocolGuid =
    "05c99a21-c70f-4ad2-8a5f-35df3343f51e"_guid;

struct EFI_DEVICE_PATH_TO_TEXT_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDevicePathToTextProtocolGuid;

    char16_t* (*ConvertDeviceNodeToText)(const EFI_DEVICE_PATH_PROTOCOL* node, bool displayOnly,
                                         bool allowShortcuts);
    char16_t* (*ConvertDevicePathToText)(const EFI_DEVICE_PATH_PROTOCOL* path, bool displayOnly,
                                         bool allowShortcuts);
};

struct EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDevicePathFromTextProtocolGuid;

    EFI_DEVICE_PATH_PROTOCOL* (*ConvertTextToDeviceNode)(const char16_t* text);
    EFI_DEVICE_PATH_PROTOCOL* (*ConvertTextToDevicePath)(const char16_t* text);
};
