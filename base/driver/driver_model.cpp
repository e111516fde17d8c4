#include "base/driver/driver_model.h"

namespace {

template <typename PREDICATE>
EFI_STATUS CheckOpenRecords(EFI_HANDLE controller, const EFI_GUID& protocol, PREDICATE wanted)
{
    const auto records = OpenRecordsOf(controller, protocol).ValueOr({});
    return Require(std::any_of(records.begin(), records.end(), wanted), EFI_UNSUPPORTED);
}

EFI_STATUS DisconnectEverywhere(EFI_HANDLE driver, std::span<const EFI_HANDLE> controllers)
{
    // The others are answers about handles that went away meanwhile, or that it does not manage.
    bool refused = false;
    for (EFI_HANDLE controller : controllers)
        refused |=
            gBootServices->DisconnectController(controller, driver, nullptr) == EFI_DEVICE_ERROR;
    return Require(!refused, EFI_ACCESS_DENIED);
}

void UninstallIfPresent(EFI_HANDLE handle, const EFI_GUID& guid)
{
    if (void* interface = ProtocolOn<void>(handle, guid))
        gBootServices->UninstallProtocolInterface(handle, &guid, interface);
}

bool IsOwnBinding(EFI_HANDLE handle)
{
    const auto* binding = ProtocolOn<EFI_DRIVER_BINDING_PROTOCOL>(handle);
    return binding && binding->ImageHandle == gImageHandle;
}

} // namespace

EFI_STATUS InstallDriverBindingAndNames(EFI_DRIVER_BINDING_PROTOCOL& binding,
                                        EFI_HANDLE bindingHandle, const ComponentNames& names)
{
    binding.ImageHandle = gImageHandle;
    binding.DriverBindingHandle = bindingHandle;
    return InstallProtocols(binding.DriverBindingHandle,
                            {&binding,
                             {gComponentNameProtocolGuid, names.First()},
                             {gComponentName2ProtocolGuid, names.Second()}});
}

EFI_STATUS UninstallDriverBindingAndNames(const EFI_DRIVER_BINDING_PROTOCOL& binding,
                                          const ComponentNames& names)
{
    return UninstallProtocols(binding.DriverBindingHandle,
                              {&binding,
                               {gComponentNameProtocolGuid, names.First()},
                               {gComponentName2ProtocolGuid, names.Second()}});
}

EFI_STATUS CheckChildHandle(EFI_HANDLE controller, EFI_HANDLE child, const EFI_GUID& protocol)
{
    return CheckOpenRecords(controller, protocol, [child](const auto& record) {
        return record.ControllerHandle == child &&
               (record.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
    });
}

EFI_STATUS UnloadAllDriverBindings()
{
    const PoolArray<EFI_HANDLE> handles = TRY(LocateAllHandles());
    for (EFI_HANDLE handle : handles) {
        if (IsOwnBinding(handle))
            TRY(DisconnectEverywhere(handle, handles.Span()));
    }
    for (EFI_HANDLE handle : handles) {
        if (!IsOwnBinding(handle))
            continue;
        for (const EFI_GUID* guid : {&gDriverBindingProtocolGuid, &gComponentNameProtocolGuid,
                                     &gComponentName2ProtocolGuid})
            UninstallIfPresent(handle, *guid);
    }
    return EFI_SUCCESS;
}
