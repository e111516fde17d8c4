// What code that works over either IP version needs to know of the one it runs on: the types of
// its protocols and their data, the names of its configuration items, and its address. Each
// protocol type carries its GUIDs (kGuid, and kServiceBindingGuid for those made by a binding).
#pragma once

#include "network/netlib/address.h"
#include "uefi/protocol/device_path.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/dhcp6.h"
#include "uefi/protocol/ip4_config2.h"
#include "uefi/protocol/ip6_config.h"

struct IPV4 {
    static constexpr bool kIsIpv6 = false;

    using ADDRESS = EFI_IPv4_ADDRESS;
    static constexpr auto kAddressIn = &EFI_IP_ADDRESS::v4; // the member of the union

    using PROTOCOL = EFI_IP4_PROTOCOL;
    using CONFIG_DATA = EFI_IP4_CONFIG_DATA;
    using MODE_DATA = EFI_IP4_MODE_DATA;
    using HEADER = EFI_IP4_HEADER;
    using TOKEN = EFI_IP4_COMPLETION_TOKEN;
    using RECEIVE_DATA = EFI_IP4_RECEIVE_DATA;
    using TRANSMIT_DATA = EFI_IP4_TRANSMIT_DATA;
    static constexpr auto kDataLength = &TRANSMIT_DATA::TotalDataLength;

    using CONFIG = EFI_IP4_CONFIG2_PROTOCOL;
    using INTERFACE_INFO = EFI_IP4_CONFIG2_INTERFACE_INFO;
    static constexpr auto kInterfaceInfo = Ip4Config2DataTypeInterfaceInfo;
    static constexpr auto kGateways = Ip4Config2DataTypeGateway;
    static constexpr auto kNameServers = Ip4Config2DataTypeDnsServer;

    using DHCP = EFI_DHCP4_PROTOCOL;
    using DHCP_CONFIG_DATA = EFI_DHCP4_CONFIG_DATA;
    using DHCP_NUMBER = uint8_t; // the code and the length of an option
    using NODE = IPv4_DEVICE_PATH;

    static bool IsMulticast(ADDRESS address) { return Ipv4IsMulticast(Ipv4Value(address)); }
};

struct IPV6 {
    static constexpr bool kIsIpv6 = true;

    using ADDRESS = EFI_IPv6_ADDRESS;
    static constexpr auto kAddressIn = &EFI_IP_ADDRESS::v6;

    using PROTOCOL = EFI_IP6_PROTOCOL;
    using CONFIG_DATA = EFI_IP6_CONFIG_DATA;
    using MODE_DATA = EFI_IP6_MODE_DATA;
    using HEADER = EFI_IP6_HEADER;
    using TOKEN = EFI_IP6_COMPLETION_TOKEN;
    using RECEIVE_DATA = EFI_IP6_RECEIVE_DATA;
    using TRANSMIT_DATA = EFI_IP6_TRANSMIT_DATA;
    static constexpr auto kDataLength = &TRANSMIT_DATA::DataLength;

    using CONFIG = EFI_IP6_CONFIG_PROTOCOL;
    using INTERFACE_INFO = EFI_IP6_CONFIG_INTERFACE_INFO;
    static constexpr auto kInterfaceInfo = Ip6ConfigDataTypeInterfaceInfo;
    static constexpr auto kGateways = Ip6ConfigDataTypeGateway;
    static constexpr auto kNameServers = Ip6ConfigDataTypeDnsServer;

    using DHCP = EFI_DHCP6_PROTOCOL;
    using DHCP_CONFIG_DATA = EFI_DHCP6_CONFIG_DATA;
    using DHCP_NUMBER = Be16;
    using NODE = IPv6_DEVICE_PATH;

    static bool IsMulticast(const ADDRESS& address) { return Ipv6IsMulticast(address); }
};
