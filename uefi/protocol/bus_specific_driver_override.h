// UEFI's Bus Specific Driver Override protocol: the driver images that a bus prefers for one of its
// controllers.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gBusSpecificDriverOverrideProtocolGuid =
    "3bc1b285-8a15-4a82-aabf-4d7d13fb3265"_guid;

struct EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gBusSpecificDriverOverrideProtocolGuid;

    // Gives the image after `*driverImage`, or the first for null.
    EFI_STATUS(*GetDriver)
    (EFI_BUS_SPECIFIC_DRIVER_OVERRIDE_PROTOCOL* self, EFI_HANDLE* driverImage);
};
