// VlanConfigDriver: a form for every adapter that can have VLANs.
#include "base/driver/driver_model.h"
#include "base/driver/image_entry.h"
#include "network/vlan/vlan_form.h"

namespace vlan {
namespace {

constexpr uint32_t kDriverVersion = 0x0A;

auto TakeVlanConfig(EFI_HANDLE controller)
{
    return OpenedProtocol<EFI_VLAN_CONFIG_PROTOCOL>::ByDriver(controller, gImageHandle);
}

EFI_STATUS VlanConfigSupported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
{
    return TakeVlanConfig(controller).Status();
}

EFI_STATUS VlanConfigStart(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
{
    TRY(Require(!HasProtocol(controller, gVlanConfigCallerIdGuid), EFI_ALREADY_STARTED));
    auto vlanConfig = TRY(TakeVlanConfig(controller));
    auto form = TRY(Allocated(PoolNew<VLAN_CONFIG_PRIVATE_DATA>(std::move(vlanConfig))));
    TRY(form->VlanInstallForm());
    TRY(InstallProtocols(controller, {{gVlanConfigCallerIdGuid, form.get()}}));
    (void)form.release(); // the handle has it until Stop
    return EFI_SUCCESS;
}

EFI_STATUS VlanConfigStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, size_t childCount,
                          const EFI_HANDLE* children)
{
    auto* form =
        TRY(Require(ProtocolOn<VLAN_CONFIG_PRIVATE_DATA>(controller, gVlanConfigCallerIdGuid),
                    EFI_UNSUPPORTED));
    if (childCount > 0) {
        TRY(Require(childCount == 1 && children[0] == form->DriverHandle(), EFI_DEVICE_ERROR));
        return form->VlanUninstallForm();
    }
    TRY(form->VlanUninstallForm());
    TRY(UninstallProtocols(controller, {{gVlanConfigCallerIdGuid, form}}));
    POOL_DELETER()(form);
    return EFI_SUCCESS;
}

constinit EFI_DRIVER_BINDING_PROTOCOL gBinding = {VlanConfigSupported, VlanConfigStart,
                                                  VlanConfigStop, kDriverVersion};
constinit ComponentNames gNames(u"VLAN Configuration Driver");

EFI_STATUS VlanConfigDriverEntry()
{
    return InstallDriverBindingAndNames(gBinding, gImageHandle, gNames);
}

} // namespace
} // namespace vlan

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {
    .Entry = vlan::VlanConfigDriverEntry,
    .Unload = UnloadAllDriverBindings,
};
