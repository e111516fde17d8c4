// What the drivers that run a DHCP exchange of their own share.
#pragma once

#include <array>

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

// An option as on the wire, where code and length are both a NUMBER.
template <typename NUMBER, uint8_t kCode, typename VALUE>
struct [[gnu::packed]] DHCP_OPTION {
    NUMBER Code = kCode;
    NUMBER Length = sizeof(VALUE);
    VALUE Value;
};

// The list of pointers in which a DHCP protocol takes options.
template <typename OPTION>
auto OptionList(const auto&... options)
{
    return std::array{reinterpret_cast<const OPTION*>(&options)...};
}
