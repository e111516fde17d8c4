// One adapter's form for adding, changing and removing VLANs. The adapter's driver keeps them.
#pragma once

#include "base/dxe/protocol.h"
#include "base/hii/child_form.h"
#include "base/hii/row_texts.h"
#include "network/vlan/form_answers.h"
#include "uefi/protocol/vlan_config.h"

namespace vlan {

// Marks an adapter as managed. Its interface is the record below.
inline constexpr EFI_GUID gVlanConfigCallerIdGuid = "e4f61863-fe2c-4b56-a8f4-08519bc439df"_guid;

class VLAN_CONFIG_PRIVATE_DATA final : public StoreFormDriver<VLAN_ANSWERS> {
public:
    explicit VLAN_CONFIG_PRIVATE_DATA(OpenedProtocol<EFI_VLAN_CONFIG_PROTOCOL> vlanConfig);

    // The form's handle is a child of the adapter.
    EFI_STATUS VlanInstallForm();
    EFI_STATUS VlanUninstallForm();

private:
    EFI_STATUS OnQuestion(const FORM_EVENT& event) override;

    EFI_HANDLE Adapter() const { return vlanConfig_.Handle(); }
    EFI_STATUS NameTheAdapter();
    EFI_STATUS VlanRefreshList();
    void AddVlan(VLAN_ANSWERS& answers);
    void RemoveVlans(VLAN_ANSWERS& answers);

    OpenedProtocol<EFI_VLAN_CONFIG_PROTOCOL> vlanConfig_;
    ChildForm kinship_;
    PoolArray<EFI_VLAN_FIND_DATA> listed_;
    RowTexts rowTexts_;
};

} // namespace vlan
