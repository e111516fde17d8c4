// What the drivers that run a DHCP exchange of their own share.
#pragma once

#include "uefi/protocol/ip4_config2.h"

// Only one client may run DHCP on an adapter: the IPv4 driver's own stops under the static policy.
EFI_STATUS ForceStaticIp4Policy(EFI_IP4_CONFIG2_PROTOCOL* config);

// Ends the exchange and clears the configuration, which gives the lease up.
template <typename DHCP>
void StopDhcpExchange(DHCP* dhcp)
{
    dhcp->Stop(dhcp);
    dhcp->Configure(dhcp, nullptr);
}
