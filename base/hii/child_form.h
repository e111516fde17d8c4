// A form set shown beneath a device: published under the device's path, with its handle a child
// of the device by an open of one of the device's protocols, so that a walk of the device's
// children finds the form.
#pragma once

#include "base/dxe/protocol.h"
#include "base/hii/form_driver.h"

class ChildForm {
public:
    // `parentProtocol` must live as long. When the open fails, the form stays published.
    EFI_STATUS Publish(FormDriver& form, EFI_HANDLE device, const EFI_GUID& vendorGuid,
                       const EFI_GUID& parentProtocol);

    // When the form cannot go, it stays as it was, still the device's child.
    EFI_STATUS Withdraw(FormDriver& form);

private:
    EFI_STATUS OpenParent(const FormDriver& form);

    OpenRecord kinship_;
    EFI_HANDLE device_ = nullptr;
    const EFI_GUID* parentProtocol_ = nullptr;
};
