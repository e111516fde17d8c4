// What the browser holds while the VLAN form is open. None of it is stored.
#pragma once

#include "uefi/types.h"

namespace vlan {

constexpr size_t kMaxListed = 100;

struct VLAN_ANSWERS {
    uint16_t VlanId;
    uint8_t Priority;
    uint8_t VlanList[kMaxListed]; // which of the listed VLANs are to be removed
    uint8_t Reserved;
};
static_assert(sizeof(VLAN_ANSWERS) == 104);

} // namespace vlan
