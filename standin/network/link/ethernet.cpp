#include "standin/network/link/ethernet.h"

#include "network/netlib/address.h"

namespace standin::network {

EFI_STATUS MulticastIpToMac(bool ipv6, const EFI_IP_ADDRESS* ip, EFI_MAC_ADDRESS* mac)
{
    TRY(Require(ip && mac, EFI_INVALID_PARAMETER));
    if (ipv6) {
        TRY(Require(Ipv6IsMulticast(ip->v6), EFI_INVALID_PARAMETER));
        const uint8_t* group = ip->v6.Addr;
        *mac = {0x33, 0x33, group[12], group[13], group[14], group[15]};
    } else {
        TRY(Require(Ipv4IsMulticast(Ipv4Value(ip->v4)), EFI_INVALID_PARAMETER));
        const uint8_t* group = ip->v4.Addr;
        *mac = {0x01, 0x00, 0x5E, static_cast<uint8_t>(group[1] & 0x7F), group[2], group[3]};
    }
    return EFI_SUCCESS;
}

} // namespace standin::network
