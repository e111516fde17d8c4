// HTTP boot over IPv6: DHCPv6 finds the boot file, and the stack sets the leased address up itself
// and looks the host up.
#pragma once

#include "network/httpboot/ip_stack.h"

namespace httpboot {

using Ip6Stack = IpVersionStack<IPV6>;

template <>
EFI_STATUS Ip6Stack::PrepareAttempt();
template <>
EFI_STATUS Ip6Stack::RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info);
template <>
EFI_STATUS Ip6Stack::ResolveBootInfo(Bytes nameServers, BOOT_INFO& info);

} // namespace httpboot
