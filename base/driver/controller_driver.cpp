#include "base/driver/controller_driver.h"

void Controller::Adopt(OpenRecord taken, const EFI_GUID& protocol, EFI_HANDLE driver)
{
    taken_ = std::move(taken);
    takenGuid_ = &protocol;
    driver_ = driver;
}

EFI_STATUS Controller::Offer(PROTOCOL_INTERFACE protocol)
{
    EFI_HANDLE handle = Handle();
    TRY(InstallProtocols(handle, {protocol}));
    offered_ = protocol;
    return EFI_SUCCESS;
}

EFI_STATUS Controller::AddChild(DpOwner path, PROTOCOL_INTERFACE protocol,
                                PROTOCOL_INTERFACE second)
{
    return Allocated(path &&
                     children_.Append({.Path = std::move(path), .Protocols = {protocol, second}}));
}

EFI_STATUS Controller::Install(CHILD& child)
{
    return child.Installed.Install(Handle(), driver_, *takenGuid_,
                                   {child.Path.get(), child.Protocols[0], child.Protocols[1]});
}

EFI_STATUS Controller::Uninstall(CHILD& child)
{
    return child.Installed.Uninstall({child.Path.get(), child.Protocols[0], child.Protocols[1]});
}

bool Controller::LacksChildren() const
{
    return std::any_of(children_.begin(), children_.end(),
                       [](const CHILD& child) { return !child.Installed; });
}

// A child that fails does not keep the others from appearing, and is tried again at the next start.
EFI_STATUS Controller::InstallChildren()
{
    EFI_STATUS status = EFI_SUCCESS;
    for (CHILD& child : children_) {
        if (!child.Installed && IsError(Install(child)))
            status = EFI_DEVICE_ERROR;
    }
    return status;
}

EFI_STATUS Controller::UninstallChildren(std::span<const EFI_HANDLE> handles)
{
    EFI_STATUS status = EFI_SUCCESS;
    for (CHILD& child : children_) {
        const bool isMeant =
            std::find(handles.begin(), handles.end(), child.Installed.Handle()) != handles.end();
        if (isMeant && IsError(Uninstall(child)))
            status = EFI_DEVICE_ERROR;
    }
    return status;
}

EFI_STATUS Controller::Withdraw()
{
    for (CHILD& child : children_) {
        if (child.Installed)
            TRY(Uninstall(child));
    }
    return offered_.Guid ? UninstallProtocols(Handle(), {offered_}) : EFI_SUCCESS;
}

Result<LanguageStrings> Controller::NameOf(EFI_HANDLE child) const
{
    TRY(Require(!child && name_.Text, EFI_UNSUPPORTED));
    return LanguageStrings(&name_, 1);
}
