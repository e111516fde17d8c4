#include "network/netlib/service_child.h"

static Result<EFI_SERVICE_BINDING_PROTOCOL*> BindingOf(EFI_HANDLE controller,
                                                       const EFI_GUID& service)
{
    return Require(ProtocolOn<EFI_SERVICE_BINDING_PROTOCOL>(controller, service), EFI_UNSUPPORTED);
}

Result<EFI_HANDLE> ServiceBindingCreateChild(EFI_HANDLE controller, const EFI_GUID& service)
{
    EFI_SERVICE_BINDING_PROTOCOL* binding = TRY(BindingOf(controller, service));
    EFI_HANDLE child = nullptr;
    TRY(binding->CreateChild(binding, &child));
    return child;
}

EFI_STATUS ServiceBindingDestroyChild(EFI_HANDLE controller, const EFI_GUID& service,
                                      EFI_HANDLE child)
{
    EFI_SERVICE_BINDING_PROTOCOL* binding = TRY(BindingOf(controller, service));
    return binding->DestroyChild(binding, child);
}

EFI_HANDLE ControllerOfChild(EFI_HANDLE child, const EFI_GUID& protocol)
{
    for (const auto& record : OpenRecordsOf(child, protocol).ValueOr({})) {
        if (record.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER)
            return record.ControllerHandle;
    }
    return nullptr;
}
