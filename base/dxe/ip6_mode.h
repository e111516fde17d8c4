// The mode data of an IPv6 protocol, which hands its tables to the caller.
#pragma once

#include <span>

#include "uefi/protocol/ip6.h"

// Frees the tables when it goes. It serves GetModeData of IPv6 and of the protocols above it.
class Ip6ModeData : public EFI_IP6_MODE_DATA {
public:
    Ip6ModeData() : EFI_IP6_MODE_DATA() {}
    Ip6ModeData(const Ip6ModeData&) = delete;
    ~Ip6ModeData();

    std::span<const EFI_IP6_ADDRESS_INFO> Addresses() const { return {AddressList, AddressCount}; }
    std::span<const EFI_IP6_ROUTE_TABLE> Routes() const { return {RouteTable, RouteCount}; }
};
