// What ping does differently over IPv4 and over IPv6, beyond what the versions' types tell.
#pragma once

#include "base/parse.h"
#include "network/netlib/checksum.h"
#include "network/netlib/ip_version.h"

namespace shell::network1 {

constexpr uint8_t kEchoHopLimit = 128;

struct PING_IPV4 : IPV4 {
    static constexpr uint8_t kEchoRequest = 8;
    static constexpr uint8_t kEchoReply = 0;

    static Result<ADDRESS> Parse(WideView text) { return WideStringToIpv4Strict(text); }

    // The range that RFC 3927 gives out.
    static bool IsLinkLocal(ADDRESS address)
    {
        const uint8_t* bytes = address.Addr;
        return bytes[0] == 169 && bytes[1] == 254 && bytes[2] >= 1 && bytes[2] <= 254;
    }

    static std::optional<ADDRESS> FindAddress(const INTERFACE_INFO& info, auto suits)
    {
        return suits(info.StationAddress) ? std::optional(info.StationAddress) : std::nullopt;
    }

    static CONFIG_DATA ConfigFor(ADDRESS /*source*/, ADDRESS /*destination*/)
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

    static bool IsIcmp(const HEADER& header) { return header.Protocol == kProtocolIcmp; }
    static uint8_t HopsLeft(const HEADER& header) { return header.TimeToLive; }
};

struct PING_IPV6 : IPV6 {
    static constexpr uint8_t kEchoRequest = 128;
    static constexpr uint8_t kEchoReply = 129;

    static Result<ADDRESS> Parse(WideView text) { return WideStringToIpv6Strict(text); }
    static bool IsLinkLocal(const ADDRESS& address) { return IsIpv6LinkLocal(address); }

    static std::optional<ADDRESS> FindAddress(const INTERFACE_INFO& info, auto suits)
    {
        for (const EFI_IP6_ADDRESS_INFO& own : std::span(info.AddressInfo, info.AddressInfoCount)) {
            if (suits(own.Address))
                return own.Address;
        }
        return std::nullopt;
    }

    static CONFIG_DATA ConfigFor(const ADDRESS& source, const ADDRESS& destination)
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

    static bool IsIcmp(const HEADER& header) { return header.NextHeader == kProtocolIcmpv6; }
    static uint8_t HopsLeft(const HEADER& header) { return header.HopLimit; }
};

} // namespace shell::network1
