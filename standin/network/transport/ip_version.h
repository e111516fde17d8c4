// What the transport protocols do differently over IPv4 and over IPv6, beyond what the versions'
// types tell.
#pragma once

#include "base/dxe/config_items.h"
#include "network/netlib/ip_version.h"
#include "standin/network/transport/channel.h"

namespace standin::transport {

struct CHANNEL_IPV4 : IPV4 {
    // Gives the largest payload of a frame.
    static Result<size_t> Configure(PROTOCOL& ip, CHANNEL_SETTINGS& settings);
    static bool IsGroup(const ADDRESS& address) { return Ipv4Value(address) == kIpv4Broadcast; }
};

struct CHANNEL_IPV6 : IPV6 {
    // The same, and notes the station address that was chosen.
    static Result<size_t> Configure(PROTOCOL& ip, CHANNEL_SETTINGS& settings);
    static bool IsGroup(const ADDRESS& address) { return IsMulticast(address); }
};

// The name servers or the gateways of an adapter's configuration; empty when there are none.
template <typename VERSION>
PoolArray<typename VERSION::ADDRESS> ConfiguredAddresses(const ADAPTER& adapter, auto type)
{
    return ConfigItemList<typename VERSION::CONFIG, typename VERSION::ADDRESS>(adapter.Handle,
                                                                               type);
}

// An IPv4 instance with an address of its own knows no routes, so this adds the adapter's gateway.
STATION RoutedStation(const ADAPTER& adapter, EFI_IPv4_ADDRESS address, EFI_IPv4_ADDRESS mask,
                      uint16_t port);

} // namespace standin::transport
