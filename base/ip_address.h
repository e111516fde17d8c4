// Tests of IPv6 addresses.
#pragma once

#include "base/memory.h"

inline bool Ipv6IsAllZero(const EFI_IPv6_ADDRESS& address)
{
    return IsAllZeroBytes(address.Addr);
}

// Whether the address lies in fe80::/64.
inline bool IsIpv6LinkLocal(const EFI_IPv6_ADDRESS& address)
{
    constexpr uint8_t kPrefix[8] = {0xFE, 0x80};
    return CompareBytes(address.Addr, kPrefix, sizeof(kPrefix)) == 0;
}
