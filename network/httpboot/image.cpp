// HttpBootDriver: a load-file child for each IP version, on every adapter that has DHCP and HTTP.
#include "base/driver/driver_model.h"
#include "base/driver/image_entry.h"
#include "network/httpboot/nic_context.h"

namespace httpboot {
namespace {

constexpr uint32_t kDriverVersion = 0x0A;
constexpr LANGUAGE_STRING_ENTRY kControllerName[] = {{kEnglish, u"UEFI Http Boot Controller"}};

// The driver manages no adapter itself, but its children of the adapter's services.
HTTP_BOOT_NIC_CONTEXT* ContextThatUses(EFI_HANDLE child)
{
    for (const EFI_GUID* protocol :
         {&gHttpProtocolGuid, &gDhcp4ProtocolGuid, &gDhcp6ProtocolGuid, &gIp6ProtocolGuid}) {
        if (EFI_HANDLE controller = ControllerOfChild(child, *protocol))
            return HTTP_BOOT_NIC_CONTEXT::Of(controller);
    }
    return nullptr;
}

template <typename STACK>
EFI_STATUS BindingSupported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, DpView)
{
    return Require(HasProtocol(controller, STACK::DHCP::kServiceBindingGuid) &&
                       HasProtocol(controller, gHttpServiceBindingGuid) &&
                       HasProtocol(controller, gDevicePathProtocolGuid),
                   EFI_UNSUPPORTED);
}

template <typename STACK>
EFI_STATUS BindingStart(EFI_DRIVER_BINDING_PROTOCOL* self, EFI_HANDLE controller, DpView)
{
    return HTTP_BOOT_NIC_CONTEXT::StartChild<STACK>(controller, self->DriverBindingHandle);
}

template <typename STACK>
EFI_STATUS BindingStop(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, size_t,
                       const EFI_HANDLE*)
{
    if (const auto* loadFile = ProtocolOn<EFI_LOAD_FILE_PROTOCOL>(controller))
        return RecordOf<&LOAD_FILE_CHILD::LoadFile>(loadFile).Context.StopChild<STACK>();
    HTTP_BOOT_NIC_CONTEXT* context = ContextThatUses(controller);
    return context ? context->StopChild<STACK>() : EFI_SUCCESS;
}

Result<LanguageStrings> GetHttpBootControllerName(EFI_HANDLE controller, EFI_HANDLE child)
{
    TRY(Require(!child && ContextThatUses(controller), EFI_UNSUPPORTED));
    return LanguageStrings(kControllerName);
}

template <typename STACK>
constinit EFI_DRIVER_BINDING_PROTOCOL gBinding = {BindingSupported<STACK>, BindingStart<STACK>,
                                                  BindingStop<STACK>, kDriverVersion};
constinit ComponentNames gNames(u"UEFI HTTP Boot Driver", GetHttpBootControllerName);

EFI_STATUS HttpBootDriverEntry()
{
    TRY(InstallDriverBindingAndNames(gBinding<Ip4Stack>, gImageHandle, gNames));
    const EFI_STATUS status = InstallDriverBindingAndNames(gBinding<Ip6Stack>, nullptr, gNames);
    if (IsError(status))
        UninstallDriverBindingAndNames(gBinding<Ip4Stack>, gNames);
    return status;
}

} // namespace
} // namespace httpboot

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {
    .Entry = httpboot::HttpBootDriverEntry,
    .Unload = UnloadAllDriverBindings,
};
