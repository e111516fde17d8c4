// Driver Health: whether a driver's controllers need repair, configuration or a restart.
#pragma once

#include "uefi/hii_package.h"

inline constexpr EFI_GUID gDriverHealthProtocolGuid = "2a534210-9280-41d8-ae79-cada01a2b127"_guid;

enum EFI_DRIVER_HEALTH_STATUS : uint32_t {
    EfiDriverHealthStatusHealthy,
    EfiDriverHealthStatusRepairRequired,
    EfiDriverHealthStatusConfigurationRequired,
    EfiDriverHealthStatusFailed,
    EfiDriverHealthStatusReconnectRequired,
    EfiDriverHealthStatusRebootRequired,
};

// A list of them is pool memory, and ends with a null handle.
struct EFI_DRIVER_HEALTH_HII_MESSAGE {
    EFI_HII_HANDLE HiiHandle;
    EFI_STRING_ID StringId;
    uint64_t MessageCode;
};

using EFI_DRIVER_HEALTH_REPAIR_NOTIFY = EFI_STATUS (*)(size_t value, size_t limit);

struct EFI_DRIVER_HEALTH_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDriverHealthProtocolGuid;
    using SELF = EFI_DRIVER_HEALTH_PROTOCOL;

    EFI_STATUS(*GetHealthStatus)
    (SELF* self, EFI_HANDLE controller, EFI_HANDLE child, EFI_DRIVER_HEALTH_STATUS* status,
     EFI_DRIVER_HEALTH_HII_MESSAGE** messages, EFI_HII_HANDLE* form);
    EFI_STATUS(*Repair)
    (SELF* self, EFI_HANDLE controller, EFI_HANDLE child, EFI_DRIVER_HEALTH_REPAIR_NOTIFY notify);
};
