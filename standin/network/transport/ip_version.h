// All that the transport protocols need to know of the differences between IPv4 and IPv6.
#pragma once

#include "base/dxe/config_items.h"
#include "standin/network/transport/channel.h"
#include "uefi/protocol/ip4_config2.h"
#include "uefi/protocol/ip6_config.h"

namespace standin::transport {

struct IPV4 {
    using ADDRESS = EFI_IPv4_ADDRESS;
    using PROTOCOL = EFI_IP4_PROTOCOL;
    using TOKEN = EFI_IP4_COMPLETION_TOKEN;
    using TRANSMIT_DATA = EFI_IP4_TRANSMIT_DATA;
    using CONFIG = EFI_IP4_CONFIG2_PROTOCOL;
    static constexpr auto kNameServers = Ip4Config2DataTypeDnsServer;
    static constexpr auto kDataLength = &TRANSMIT_DATA::TotalDataLength;

    // Gives the largest payload of a frame.
    static Result<size_t> Configure(PROTOCOL& ip, CHANNEL_SETTINGS& settings);
    static bool IsGroup(const ADDRESS& address) { return Ipv4Value(address) == kIpv4Broadcast; }
};

struct IPV6 {
    using ADDRESS = EFI_IPv6_ADDRESS;
    using PROTOCOL = EFI_IP6_PROTOCOL;
    using TOKEN = EFI_IP6_COMPLETION_TOKEN;
    using TRANSMIT_DATA = EFI_IP6_TRANSMIT_DATA;
    using CONFIG = EFI_IP6_CONFIG_PROTOCOL;
    static constexpr auto kNameServers = Ip6ConfigDataTypeDnsServer;
    static constexpr auto kDataLength = &TRANSMIT_DATA::DataLength;

    // The same, and notes the station address that was chosen.
    static Result<size_t> Configure(PROTOCOL& ip, CHANNEL_SETTINGS& settings);
    static bool IsGroup(const ADDRESS& address) { return Ipv6IsMulticast(address); }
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
