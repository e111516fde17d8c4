// VLAN Configuration: the virtual networks of one adapter.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gVlanConfigProtocolGuid = "9e23d768-d2f3-4366-9fc3-3a7aba864374"_guid;

struct EFI_VLAN_FIND_DATA {
    uint16_t VlanId;
    uint8_t Priority;
};
static_assert(sizeof(EFI_VLAN_FIND_DATA) == 4);

struct EFI_VLAN_CONFIG_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gVlanConfigProtocolGuid;
    using SELF = EFI_VLAN_CONFIG_PROTOCOL;

    EFI_STATUS (*Set)(SELF* self, uint16_t vlanId, uint8_t priority);
    EFI_STATUS(*Find)
    (SELF* self, const uint16_t* vlanId, uint16_t* count, EFI_VLAN_FIND_DATA** entries);
    EFI_STATUS (*Remove)(SELF* self, uint16_t vlanId);
};
static_assert(sizeof(EFI_VLAN_CONFIG_PROTOCOL) == 24);
