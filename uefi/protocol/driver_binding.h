// Driver Binding: how the firmware starts and stops a driver on a controller.
#pragma once

#include "uefi/protocol/device_path.h"

inline constexpr EFI_GUID gDriverBindingProtocolGuid = "18a031ab-b443-4d1a-a5c0-0c09261e9f71"_guid;

struct EFI_DRIVER_BINDING_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDriverBindingProtocolGuid;
    using SELF = EFI_DRIVER_BINDING_PROTOCOL;

    EFI_STATUS(*Supported)
    (SELF* self, EFI_HANDLE controller, const EFI_DEVICE_PATH_PROTOCOL* remainingPath);
    EFI_STATUS(*Start)
    (SELF* self, EFI_HANDLE controller, const EFI_DEVICE_PATH_PROTOCOL* remainingPath);
    EFI_STATUS(*Stop)
    (SELF* self, EFI_HANDLE controller, size_t childCount, const EFI_HANDLE* children);
    uint32_t Version;
    EFI_HANDLE ImageHandle;
    EFI_HANDLE DriverBindingHandle;
};
static_assert(sizeof(EFI_DRIVER_BINDING_PROTOCOL) == 48);
