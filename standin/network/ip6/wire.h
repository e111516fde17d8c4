// IPv6 on the wire (RFC 8200): its headers, its special addresses, and the link that carries it.
#pragma once

#include <array>

#include "base/byte_reader.h"
#include "network/netlib/address.h"
#include "network/netlib/checksum.h"

namespace standin::ip6 {

using ADDRESS = EFI_IPv6_ADDRESS;
using MAC = std::array<uint8_t, 6>;

// Time is counted in ticks.
constexpr uint32_t kTicksPerSecond = 4;

constexpr uint8_t kVersion = 6;
constexpr unsigned kVersionShift = 28;
constexpr uint8_t kDefaultHopLimit = 64;
constexpr size_t kSmallestMtu = 1280;

enum EXTENSION : uint8_t { kHopByHop = 0, kFragment = 44, kDestinationOptions = 60 };

struct [[gnu::packed]] HEADER {
    Be32 VersionClassAndFlow = kVersion << kVersionShift;
    Be16 PayloadLength = 0;
    uint8_t NextHeader = kProtocolIcmpv6;
    uint8_t HopLimit = kDefaultHopLimit;
    ADDRESS Source = {};
    ADDRESS Destination = {};
};
static_assert(sizeof(HEADER) == 40);

struct [[gnu::packed]] FRAGMENT_HEADER {
    static constexpr uint16_t kMore = 1;
    static constexpr uint16_t kUnit = 8;

    uint8_t NextHeader;
    uint8_t Reserved;
    Be16 OffsetAndMore;
    Be32 Id;
};
static_assert(sizeof(FRAGMENT_HEADER) == 8);

// Without its extension headers.
struct DATAGRAM {
    HEADER Header;
    Bytes Payload;
};

enum ICMP_TYPE : uint8_t {
    kEchoRequest = 128,
    kEchoReply,
    kListenerQuery,
    kListenerReport,
    kRouterSolicitation = 133,
    kRouterAdvertisement,
    kNeighborSolicitation,
    kNeighborAdvertisement,
};

struct [[gnu::packed]] ICMP_HEADER {
    uint8_t Type;
    uint8_t Code;
    uint16_t Checksum;
};

inline uint16_t IcmpChecksum(const HEADER& header, Bytes message)
{
    const Be16 rest[] = {kProtocolIcmpv6, static_cast<uint16_t>(message.size())};
    Checksum sum;
    sum.Add(header.Source.Addr).Add(header.Destination.Addr).Add(BytesOf(rest));
    return sum.Add(message).Complement();
}

inline void SealIcmp(const HEADER& header, MutableBytes message)
{
    WriteAt<uint16_t>(message, offsetof(ICMP_HEADER, Checksum), 0);
    WriteAt(message, offsetof(ICMP_HEADER, Checksum), IcmpChecksum(header, message));
}

constexpr uint8_t kSubnetBits = 64;
constexpr ADDRESS kLinkLocalPrefix = {0xFE, 0x80};
constexpr ADDRESS kAllNodes = {0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr ADDRESS kAllRouters = {0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};

// Whether a link-local source will do.
inline bool StaysOnLink(const ADDRESS& destination)
{
    return IsIpv6LinkLocal(destination) || Ipv6IsMulticast(destination);
}

// The group in which an address's owner is asked for (RFC 4291).
inline ADDRESS SolicitedGroupOf(const ADDRESS& address)
{
    ADDRESS group = {0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF};
    CopyBytes(MutableBytes(group.Addr).last(3), Bytes(address.Addr).last(3));
    return group;
}

// These two are RFC 2464's.
inline MAC MacOfGroup(const ADDRESS& group)
{
    MAC mac = {0x33, 0x33};
    CopyBytes(MutableBytes(mac).last(4), Bytes(group.Addr).last(4));
    return mac;
}

// The interface id is the address widened to 64 bits, its universal bit inverted.
inline ADDRESS WithInterfaceId(ADDRESS prefix, const MAC& mac)
{
    constexpr uint8_t kUniversalBit = 0x02;
    constexpr uint8_t kWidening[] = {0xFF, 0xFE};
    const uint8_t flipped = mac[0] ^ kUniversalBit;
    const uint8_t id[] = {flipped,      mac[1], mac[2], kWidening[0],
                          kWidening[1], mac[3], mac[4], mac[5]};
    CopyBytes(MutableBytes(prefix.Addr).last(sizeof(id)), id);
    return prefix;
}

class Link {
public:
    virtual EFI_STATUS Send(const MAC& destination, Bytes packet) = 0;
    virtual void Join(const MAC& group) = 0;

protected:
    ~Link() = default;
};

} // namespace standin::ip6
