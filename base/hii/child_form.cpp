#include "base/hii/child_form.h"

#include "base/dxe/device_path.h"

EFI_STATUS ChildForm::OpenParent(const FormDriver& form)
{
    kinship_ = TRY(OpenedProtocol<void>::ByChild(device_, gImageHandle, form.DriverHandle(),
                                                 *parentProtocol_));
    return EFI_SUCCESS;
}

EFI_STATUS ChildForm::Publish(FormDriver& form, EFI_HANDLE device, const EFI_GUID& vendorGuid,
                              const EFI_GUID& parentProtocol)
{
    const DpView devicePath = TRY(Require(DpOfHandle(device), EFI_UNSUPPORTED));
    TRY(form.Publish({.VendorGuid = vendorGuid, .ParentPath = devicePath}));
    device_ = device;
    parentProtocol_ = &parentProtocol;
    return OpenParent(form);
}

EFI_STATUS ChildForm::Withdraw(FormDriver& form)
{
    kinship_.Close();
    const EFI_STATUS status = form.Withdraw();
    if (IsError(status) && parentProtocol_)
        OpenParent(form);
    return status;
}
