// The form "HTTP Boot Configuration" of one adapter. Each submission makes a boot option; the form
// itself keeps nothing.
#pragma once

#include "network/httpboot/boot_option_form.h"

namespace httpboot {

class BootForm final : public StoreFormDriver<HTTP_BOOT_CONFIG_IFR_NVDATA> {
public:
    explicit BootForm(EFI_HANDLE controller) : StoreFormDriver(gFormSet), controller_(controller) {}

    EFI_STATUS BootFormInstall(const EFI_GUID& vendor);

private:
    using ANSWERS = HTTP_BOOT_CONFIG_IFR_NVDATA;

    EFI_STATUS Load(ANSWERS& answers) override;
    EFI_STATUS Save(ANSWERS& answers, const CONFIG_ROUTE&) override;
    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;

    EFI_HANDLE controller_;
};

} // namespace httpboot
