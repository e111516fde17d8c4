// What ping does differently over IPv4 and over IPv6.
#pragma once

#include "base/parse.h"
#include "network/netlib/address.h"
#include "network/netlib/checksum.h"
#include "uefi/protocol/ip4_config2.h"
#include "uefi/protocol/ip6_config.h"

namespace shell::network1 {

constexpr uint8_t kEchoHopLimit = 128;

struct IPV4 {
    using ADDRESS = EFI_IPv4_ADDRESS;
    using PROTOCOL = EFI_IP4_PROTOCOL;
    using CONFIG = EFI_IP4_CONFIG2_PROTOCOL;
    using INFO = EFI_IP4_CONFIG2_INTERFACE_INFO;
    using TOKEN = EFI_IP4_COMPLETION_TOKEN;
    using RECEIVE_DATA = EFI_IP4_RECEIVE_DATA;
    using TRANSMIT_DATA = EFI_IP4_TRANSMIT_DATA;

    static constexpr auto kInfoType = Ip4Config2DataTypeInterfaceInfo;
    static constexpr uint8_t kEchoRequest = 8;
    static constexpr uint8_t kEchoReply = 0;

    static Result<ADDRESS> Parse(WideView text) { return WideStringToIpv4Strict(text); }
    static bool IsMulticast(ADDRESS address) { return Ipv4IsMulticast(Ipv4Value(address)); }

    // The range that RFC 3927 gives out.
    static bool IsLinkLocal(ADDRESS address)
    {
        const uint8_t* bytes = address.Addr;
        return bytes[0] == 169 && bytes[1] == 254 && bytes[2] >= 1 && bytes[2] <= 254;
    }

    static std::optional<ADDRESS> FindAddress(const INFO& info, auto suits)
    {
        return suits(info.StationAddress) ? std::optional(info.StationAddress) : std::nullopt;
    }

    static EFI_IP4_CONFIG_DATA ConfigFor(ADDRESS /*source*/, ADDRESS /*destination*/)
    {
        return {.DefaultProtocol = kProtocolIcmp,
                .AcceptIcmpErrors = true,
                .UseDefaultAddress = true,
                .TimeToLive = kEchoHopLimit};
    }

    static uint16_t ChecksumOf(Bytes message) { return InternetChecksum(message); }

    static TRANSMIT_DATA Datagram(ADDRESS destination, EFI_FRAGMENT_DATA message)
    {
        return {.DestinationAddress = destination,
                .TotalDataLength = message.FragmentLength,
                .FragmentCount = 1,
                .FragmentTable = {message}};
    }

    static bool IsIcmp(const EFI_IP4_HEADER& header) { return header.Protocol == kProtocolIcmp; }
    static uint8_t HopsLeft(const EFI_IP4_HEADER& header) { return header.TimeToLive; }
};

struct IPV6 {
    using ADDRESS = EFI_IPv6_ADDRESS;
    using PROTOCOL = EFI_IP6_PROTOCOL;
    using CONFIG = EFI_IP6_CONFIG_PROTOCOL;
    using INFO = EFI_IP6_CONFIG_INTERFACE_INFO;
    using TOKEN = EFI_IP6_COMPLETION_TOKEN;
    using RECEIVE_DATA = EFI_IP6_RECEIVE_DATA;
    using TRANSMIT_DATA = EFI_IP6_TRANSMIT_DATA;

    static constexpr auto kInfoType = Ip6ConfigDataTypeInterfaceInfo;
    static constexpr uint8_t kEchoRequest = 128;
    static constexpr uint8_t kEchoReply = 129;

    static Result<ADDRESS> Parse(WideView text) { return WideStringToIpv6Strict(text); }
    static bool IsMulticast(const ADDRESS& address) { return Ipv6IsMulticast(address); }
    static bool IsLinkLocal(const ADDRESS& address) { return IsIpv6LinkLocal(address); }

    static std::optional<ADDRESS> FindAddress(const INFO& info, auto suits)
    {
        for (const EFI_IP6_ADDRESS_INFO& own : std::span(info.AddressInfo, info.AddressInfoCount)) {
            if (suits(own.Address))
                return own.Address;
        }
        return std::nullopt;
    }

    static EFI_IP6_CONFIG_DATA ConfigFor(const ADDRESS& source, const ADDRESS& destination)
    {
        return {.DefaultProtocol = kProtocolIcmpv6,
                .AcceptIcmpErrors = true,
                .DestinationAddress = destination,
                .StationAddress = source,
                .HopLimit = kEchoHopLimit};
    }

    // The stack fills it in.
    static uint16_t ChecksumOf(Bytes /*message*/) { return 0; }

    // It goes to the instance's own destination.
    static TRANSMIT_DATA Datagram(const ADDRESS& /*destination*/, EFI_FRAGMENT_DATA message)
    {
        return {
            .DataLength = message.FragmentLength, .FragmentCount = 1, .FragmentTable = {message}};
    }

    static bool IsIcmp(const EFI_IP6_HEADER& header)
    {
        return header.NextHeader == kProtocolIcmpv6;
    }
    static uint8_t HopsLeft(const EFI_IP6_HEADER& header) { return header.HopLimit; }
};

} // namespace shell::network1
