// HTTP boot over IPv6.
#pragma once

#include "network/httpboot/ip_stack.h"
#include "network/netlib/service_child.h"
#include "uefi/protocol/dhcp6.h"
#include "uefi/protocol/ip6_config.h"

namespace httpboot {

class Ip6Stack final : public IpStack {
public:
    using DHCP = EFI_DHCP6_PROTOCOL;

    EFI_STATUS Open(EFI_HANDLE controller, EFI_HANDLE driver);

    bool IsIpv6() const override { return true; }
    EFI_STATUS PrepareAttempt() override;
    EFI_STATUS RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info) override;
    void StopDhcp() override;
    EFI_STATUS ResolveBootInfo(Bytes nameServers, BOOT_INFO& info) override;

private:
    EFI_STATUS ConfigureDhcp(DHCP_EXCHANGE& exchange);
    Result<EFI_IPv6_ADDRESS> FindIp6RouteGateway();
    EFI_STATUS AssignIp6StationAddress(const EFI_IPv6_ADDRESS& station);
    Result<EFI_IPv6_ADDRESS> ResolveHostByDns6(const WideString& name,
                                               const EFI_IPv6_ADDRESS& station);

    EFI_HANDLE controller_ = nullptr;
    ServiceChild<DHCP> dhcp_;
    ServiceChild<EFI_IP6_PROTOCOL> ip_;
    EFI_IP6_CONFIG_PROTOCOL* config_ = nullptr;
};

} // namespace httpboot
