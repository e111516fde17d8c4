// Ethernet's addresses, header and IEEE 802.1Q tag.
#pragma once

#include "base/byte_reader.h"

namespace standin::network {

struct [[gnu::packed]] ETHERNET_ADDRESS {
    uint8_t Octets[6];

    static ETHERNET_ADDRESS Of(const EFI_MAC_ADDRESS& mac)
    {
        return LoadUnaligned<ETHERNET_ADDRESS>(&mac);
    }

    EFI_MAC_ADDRESS Padded() const
    {
        EFI_MAC_ADDRESS mac = {};
        StoreUnaligned<ETHERNET_ADDRESS>(&mac, *this);
        return mac;
    }

    // Multicast or broadcast.
    bool IsGroup() const { return Octets[0] & 1; }

    bool operator==(const ETHERNET_ADDRESS& other) const
    {
        return __builtin_memcmp(Octets, other.Octets, sizeof(Octets)) == 0;
    }
};

constexpr ETHERNET_ADDRESS kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kHardwareEthernet = 1;

struct [[gnu::packed]] ETHERNET_HEADER {
    ETHERNET_ADDRESS Destination;
    ETHERNET_ADDRESS Source;
    Be16 Type;
};
static_assert(sizeof(ETHERNET_HEADER) == 14);

constexpr uint16_t kEtherTypeArp = 0x0806;
constexpr uint16_t kEtherTypeVlan = 0x8100;

// Follows a header whose type is kEtherTypeVlan.
struct [[gnu::packed]] VLAN_TAG {
    Be16 Control;
    Be16 Type;
};
static_assert(sizeof(VLAN_TAG) == 4);

constexpr uint16_t kVlanIdMask = 0x0FFF;
constexpr unsigned kVlanPriorityShift = 13;

constexpr size_t kMtu = 1500;
constexpr size_t kShortestFrame = 60;
constexpr size_t kLongestFrame = sizeof(ETHERNET_HEADER) + sizeof(VLAN_TAG) + kMtu;

// The mappings of RFC 1112 and RFC 2464, with the arguments that the protocols give them.
EFI_STATUS MulticastIpToMac(bool ipv6, const EFI_IP_ADDRESS* ip, EFI_MAC_ADDRESS* mac);

} // namespace standin::network
