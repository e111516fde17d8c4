// The form "IPv4 Network Configuration" of one adapter. It stores nothing itself.
#pragma once

#include "base/hii/child_form.h"
#include "network/ip4/settings_form.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;

class ConfigForm final : public StoreFormDriver<IP4_CONFIG2_IFR_NVDATA> {
public:
    explicit ConfigForm(IPV4_NIC_SERVICE& service) : StoreFormDriver(gFormSet), service_(service) {}

    // On a child handle of the adapter.
    EFI_STATUS FormPublish();
    EFI_STATUS FormWithdraw();

private:
    using ANSWERS = IP4_CONFIG2_IFR_NVDATA;

    EFI_STATUS Load(ANSWERS& answers) override;
    EFI_STATUS Prefill(ANSWERS& answers) override { return Load(answers); }
    EFI_STATUS Save(ANSWERS& answers, const CONFIG_ROUTE&) override
    {
        return FormToConfig(answers);
    }
    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;

    EFI_STATUS NameTheAdapter();
    EFI_STATUS FormToConfig(const ANSWERS& answers);
    EFI_STATUS ApplyStatic(const ANSWERS& answers);

    // Shows the complaint and gives EFI_INVALID_PARAMETER, unless `valid`.
    EFI_STATUS Insist(bool valid, Msg complaint) const;

    IPV4_NIC_SERVICE& service_;
    ChildForm kinship_;
};

} // namespace ip4
