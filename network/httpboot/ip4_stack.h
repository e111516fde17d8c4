// HTTP boot over IPv4.
#pragma once

#include "network/httpboot/ip_stack.h"
#include "network/netlib/service_child.h"
#include "uefi/protocol/dhcp4.h"
#include "uefi/protocol/ip4_config2.h"

namespace httpboot {

class Ip4Stack final : public IpStack {
public:
    using DHCP = EFI_DHCP4_PROTOCOL;

    EFI_STATUS Open(EFI_HANDLE controller, EFI_HANDLE driver);

    bool IsIpv6() const override { return false; }
    EFI_STATUS RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info) override;
    void StopDhcp() override;
    EFI_STATUS ResolveBootInfo(Bytes nameServers, BOOT_INFO& info) override;

private:
    EFI_STATUS ConfigureDhcp(DHCP_EXCHANGE& exchange);

    EFI_HANDLE controller_ = nullptr;
    ServiceChild<DHCP> dhcp_;
    EFI_IP4_CONFIG2_PROTOCOL* config_ = nullptr;
};

} // namespace httpboot
