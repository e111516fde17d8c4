// HTTP boot over IPv4: DHCPv4 finds the boot file, and the HTTP protocol looks its host up.
#pragma once

#include "network/httpboot/ip_stack.h"

namespace httpboot {

using Ip4Stack = IpVersionStack<IPV4>;

template <>
EFI_STATUS Ip4Stack::RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info);
template <>
EFI_STATUS Ip4Stack::ResolveBootInfo(Bytes nameServers, BOOT_INFO& info);

} // namespace httpboot
