// Driver Supported EFI Version: the UEFI revision that a driver was written for.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDriverSupportedEfiVersionProtocolGuid =
    "5c198761-16a8-4e69-972c-89d67954f81d"_guid;

struct EFI_DRIVER_SUPPORTED_EFI_VERSION_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDriverSupportedEfiVersionProtocolGuid;

    uint32_t Length;
    uint32_t FirmwareVersion;
};
