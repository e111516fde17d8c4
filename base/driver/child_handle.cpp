#include "base/driver/child_handle.h"

EFI_STATUS ChildHandle::OpenParent()
{
    kinship_ = TRY(OpenedProtocol<void>::ByChild(controller_, driver_, handle_, *parentProtocol_));
    return EFI_SUCCESS;
}

EFI_STATUS ChildHandle::Install(EFI_HANDLE controller, EFI_HANDLE driver,
                                const EFI_GUID& parentProtocol,
                                std::initializer_list<PROTOCOL_INTERFACE> protocols)
{
    controller_ = controller;
    driver_ = driver;
    parentProtocol_ = &parentProtocol;
    EFI_HANDLE handle = nullptr;
    TRY(InstallProtocols(handle, protocols));
    handle_ = handle;
    const EFI_STATUS status = OpenParent();
    if (IsError(status))
        Uninstall(protocols);
    return status;
}

EFI_STATUS ChildHandle::Uninstall(std::initializer_list<PROTOCOL_INTERFACE> protocols)
{
    kinship_.Close();
    const EFI_STATUS status = UninstallProtocols(handle_, protocols);
    if (IsError(status))
        OpenParent();
    else
        handle_ = nullptr;
    return status;
}
