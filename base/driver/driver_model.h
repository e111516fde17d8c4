// Installing a driver's binding and names, testing its handles, and the default unload.
#pragma once

#include "base/driver/component_name.h"
#include "base/dxe/protocol.h"
#include "uefi/protocol/driver_binding.h"

// Installs on `bindingHandle`, or on a new handle if that is null, and fills in the binding's two
// handles. An image's first binding goes on gImageHandle.
EFI_STATUS InstallDriverBindingAndNames(EFI_DRIVER_BINDING_PROTOCOL& binding,
                                        EFI_HANDLE bindingHandle, const ComponentNames& names);
EFI_STATUS UninstallDriverBindingAndNames(const EFI_DRIVER_BINDING_PROTOCOL& binding,
                                          const ComponentNames& names);

// EFI_UNSUPPORTED unless `protocol` of `controller` is open for `child`.
EFI_STATUS CheckChildHandle(EFI_HANDLE controller, EFI_HANDLE child, const EFI_GUID& protocol);

// Disconnects this image's drivers from every controller and uninstalls their bindings and names.
// A driver that will not let go of a controller keeps the image loaded, with EFI_ACCESS_DENIED.
EFI_STATUS UnloadAllDriverBindings();
