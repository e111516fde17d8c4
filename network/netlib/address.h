// Tests of IP addresses and masks. An IPv4 value is a 32-bit number in host order.
#pragma once

#include <bit>

#include "base/arithmetic.h"
#include "base/ip_address.h"

constexpr uint32_t kIpv4Broadcast = UINT32_MAX;
constexpr uint8_t kIpv4Bits = 32;
constexpr uint8_t kIpv6Bits = 128;

constexpr uint16_t kEtherTypeIpv4 = 0x0800;
constexpr uint16_t kEtherTypeIpv6 = 0x86DD;

enum IP_PROTOCOL : uint8_t {
    kProtocolIcmp = 1,
    kProtocolIgmp = 2,
    kProtocolTcp = 6,
    kProtocolUdp = 17,
    kProtocolIcmpv6 = 58,
};

constexpr uint32_t Ipv4Value(EFI_IPv4_ADDRESS address)
{
    return ReverseBytes32(std::bit_cast<uint32_t>(address));
}

constexpr EFI_IPv4_ADDRESS Ipv4Address(uint32_t value)
{
    return std::bit_cast<EFI_IPv4_ADDRESS>(ReverseBytes32(value));
}

// For a length of 0 to 32.
constexpr uint32_t PrefixMask(unsigned length)
{
    // The shift is done in 64 bits because a length of 0 shifts by 32, which is undefined for a
    // 32-bit value. A length of 24 gives 0xFFFFFF00.
    return static_cast<uint32_t>(uint64_t{UINT32_MAX} << (kIpv4Bits - length));
}

// At 33 it lies above every real length, and Ipv4HostAddressValid relies on that to let a mask
// with a gap pass.
constexpr uint8_t kNotAMask = kIpv4Bits + 1;

constexpr uint8_t MaskToPrefixLength(uint32_t mask)
{
    const int length = std::countl_one(mask);
    return mask == PrefixMask(length) ? length : kNotAMask;
}

enum class IPV4_CLASS : uint8_t { A = 1, B, C, D, E };

constexpr IPV4_CLASS Ipv4ClassOf(uint32_t address)
{
    // The leading ones give the class: a first byte of 192 is 11000000, so two ones make C. Four
    // or more make E.
    const int ones = std::countl_one(address);
    return ones < 4 ? static_cast<IPV4_CLASS>(ones + 1) : IPV4_CLASS::E;
}

constexpr bool Ipv4IsMulticast(uint32_t address)
{
    return Ipv4ClassOf(address) == IPV4_CLASS::D;
}

constexpr bool Ipv4SameNetwork(uint32_t a, uint32_t b, uint32_t mask)
{
    return (a & mask) == (b & mask);
}

// Refuses a network's own address and its broadcast address. A /31, a /32 and a mask with a gap
// have neither.
constexpr bool Ipv4HostAddressValid(uint32_t address, uint32_t mask)
{
    if (address == 0 || address == kIpv4Broadcast)
        return false;
    const uint32_t host = address & ~mask;
    return MaskToPrefixLength(mask) >= kIpv4Bits - 1 || (host != 0 && host != ~mask);
}

inline bool Ipv6IsMulticast(const EFI_IPv6_ADDRESS& address)
{
    return address.Addr[0] == 0xFF;
}

// Neither multicast, nor ::, nor ::1.
inline bool Ipv6UnicastValid(const EFI_IPv6_ADDRESS& address)
{
    const Bytes bytes = address.Addr;
    return !Ipv6IsMulticast(address) &&
           !(IsAllZeroBytes(bytes.first(bytes.size() - 1)) && bytes.back() <= 1);
}

inline bool Ip6PrefixEqual(const EFI_IPv6_ADDRESS& a, const EFI_IPv6_ADDRESS& b,
                           unsigned prefixLength)
{
    const size_t whole = prefixLength / 8;
    const unsigned bits = prefixLength % 8;
    // The length is tested first, since more than 128 would compare past the address. For 60,
    // seven bytes are compared whole and then the top four bits of the eighth; for 128 no bits are
    // left over, so Addr[16] is not read.
    return prefixLength <= kIpv6Bits && CompareBytes(a.Addr, b.Addr, whole) == 0 &&
           (bits == 0 || (a.Addr[whole] ^ b.Addr[whole]) >> (8 - bits) == 0);
}
