// The mode data of a DHCPv6 child, which hands the caller its identity and its association.
#pragma once

#include <optional>

#include "uefi/protocol/dhcp6.h"

// Frees the identity, the association and its reply when it goes.
class Dhcp6ModeData : public EFI_DHCP6_MODE_DATA {
public:
    Dhcp6ModeData() : EFI_DHCP6_MODE_DATA() {}
    Dhcp6ModeData(const Dhcp6ModeData&) = delete;
    ~Dhcp6ModeData();

    // The association's first address, when it has one.
    std::optional<EFI_IPv6_ADDRESS> Leased() const;
};
