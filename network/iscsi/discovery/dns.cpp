#include "network/iscsi/discovery/dns.h"

#include "base/dxe/config_items.h"
#include "network/iscsi/settings/conversions.h"
#include "network/netlib/address.h"
#include "network/netlib/host_lookup.h"
#include "uefi/protocol/ip4_config2.h"
#include "uefi/protocol/ip6_config.h"

namespace iscsi {
namespace {

// The name is cut to what an attempt may hold.
template <typename CONFIG>
Result<IP_ADDRESS> LookUp(EFI_HANDLE controller, const CONFIG& config, NarrowView hostName)
{
    char16_t name[kHostNameSize];
    StoreText(name, hostName);
    const auto found = TRY(LookUpHost(controller, config, name));
    IP_ADDRESS address = {};
    CopyBytes(MutableBytesOf(address), BytesOf(found));
    return address;
}

Result<IP_ADDRESS> ResolveTarget4(EFI_HANDLE controller, const ISCSI_ATTEMPT_RECORD& attempt,
                                  NarrowView hostName)
{
    // With none, the resolver asks DHCP for them.
    const auto servers = ConfigItemList<EFI_IP4_CONFIG2_PROTOCOL, EFI_IPv4_ADDRESS>(
        controller, Ip4Config2DataTypeDnsServer);
    const EFI_DNS4_CONFIG_DATA config = {.DnsServerListCount = servers.Size(),
                                         .DnsServerList = servers.Data(),
                                         .EnableDnsCache = true,
                                         .Protocol = kProtocolUdp,
                                         .StationIp = attempt.LocalIp.v4,
                                         .SubnetMask = attempt.SubnetMask};
    return LookUp(controller, config, hostName);
}

Result<IP_ADDRESS> ResolveTarget6(EFI_HANDLE controller, NarrowView hostName)
{
    const auto servers = ConfigItemList<EFI_IP6_CONFIG_PROTOCOL, EFI_IPv6_ADDRESS>(
        controller, Ip6ConfigDataTypeDnsServer);
    const EFI_DNS6_CONFIG_DATA config = {.EnableDnsCache = true,
                                         .Protocol = kProtocolUdp,
                                         .DnsServerCount = static_cast<uint32_t>(servers.Size()),
                                         .DnsServerList = servers.Data()};
    return LookUp(controller, config, hostName);
}

} // namespace

Result<IP_ADDRESS> ResolveTarget(EFI_HANDLE controller, const ISCSI_ATTEMPT_RECORD& attempt,
                                 NarrowView hostName)
{
    return attempt.UsesIpv6() ? ResolveTarget6(controller, hostName)
                              : ResolveTarget4(controller, attempt, hostName);
}

} // namespace iscsi
