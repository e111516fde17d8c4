// What an attempt needs of an IP version: a DHCP exchange, and the settings that follow from it.
#pragma once

#include "base/byte_reader.h"
#include "base/dxe/config_items.h"
#include "network/httpboot/boot_callback.h"
#include "network/httpboot/boot_info.h"
#include "network/httpboot/offers.h"
#include "network/netlib/dhcp_client.h"
#include "network/netlib/ip_version.h"
#include "network/netlib/nic.h"
#include "network/netlib/service_child.h"

namespace httpboot {

// What the DHCP protocol's callback works on.
struct DHCP_EXCHANGE {
    const BootCallback& Callback;
    bool HaveUri;
    OfferList Offers;
};

class IpStack {
public:
    virtual bool IsIpv6() const = 0;

    // Before an attempt announces itself.
    virtual EFI_STATUS PrepareAttempt() = 0;

    // Gets a lease, which lasts until StopDhcp. After a failure that must be called as well.
    virtual EFI_STATUS RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info) = 0;
    virtual void StopDhcp() = 0;

    // Makes the server of the boot URI reachable. `nameServers` are the offer's, or empty.
    virtual EFI_STATUS ResolveBootInfo(Bytes nameServers, BOOT_INFO& info) = 0;

protected:
    ~IpStack() = default;
};

// The stack of one IP version. Its discovery, which differs by version, is in ip4_stack.cpp and
// ip6_stack.cpp.
template <typename VERSION>
class IpVersionStack final : public IpStack {
public:
    using DHCP = typename VERSION::DHCP;

    EFI_STATUS Open(EFI_HANDLE controller, EFI_HANDLE driver);

    bool IsIpv6() const override { return VERSION::kIsIpv6; }
    EFI_STATUS PrepareAttempt() override { return EFI_SUCCESS; }
    EFI_STATUS RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info) override;
    void StopDhcp() override { StopDhcpExchange(dhcp_.Get()); }
    EFI_STATUS ResolveBootInfo(Bytes nameServers, BOOT_INFO& info) override;

private:
    using ADDRESS = typename VERSION::ADDRESS;

    EFI_STATUS ConfigureDhcp(DHCP_EXCHANGE& exchange);

    template <uint8_t kCode, typename VALUE>
    static auto Option(const VALUE& value)
    {
        return DHCP_OPTION<typename VERSION::DHCP_NUMBER, kCode, VALUE>{.Value = value};
    }

    // Drops the callback, and keeps the lease. A protocol may refuse that while it is bound.
    void DropDhcpCallback()
    {
        const typename VERSION::DHCP_CONFIG_DATA plain = {};
        dhcp_->Configure(dhcp_.Get(), &plain);
    }

    // All zeros is none.
    EFI_STATUS UseGateway(const ADDRESS& gateway)
    {
        if (gateway == ADDRESS())
            return EFI_SUCCESS;
        return WriteConfigItem(config_, VERSION::kGateways, BytesOf(gateway));
    }

    // Into the child's device path, and into the adapter's configuration for whoever looks a host
    // up there.
    EFI_STATUS UseNameServers(Bytes nameServers, BOOT_INFO& info)
    {
        for (const ADDRESS& server : ElementsOf<ADDRESS>(nameServers)) {
            EFI_IP_ADDRESS padded = {};
            padded.*VERSION::kAddressIn = server;
            TRY(Allocated(info.DnsServerIp.Append(padded)));
        }
        if (nameServers.empty())
            return EFI_SUCCESS;
        return WriteConfigItem(config_, VERSION::kNameServers, nameServers);
    }

    EFI_HANDLE controller_ = nullptr;
    ServiceChild<DHCP> dhcp_;
    ServiceChild<typename VERSION::PROTOCOL> ip_; // only IPv6 needs one, to set its address up
    typename VERSION::CONFIG* config_ = nullptr;
};

template <typename VERSION>
EFI_STATUS IpVersionStack<VERSION>::Open(EFI_HANDLE controller, EFI_HANDLE driver)
{
    if constexpr (VERSION::kIsIpv6)
        TRY(Require(NicSupportsIpv6(controller), EFI_UNSUPPORTED));
    controller_ = controller;
    dhcp_ = TRY(ServiceChild<DHCP>::ForDriver(controller, driver));
    if constexpr (VERSION::kIsIpv6)
        ip_ = TRY(ServiceChild<typename VERSION::PROTOCOL>::ForDriver(controller, driver));
    config_ = ProtocolOn<typename VERSION::CONFIG>(controller);
    return Require(config_ != nullptr, EFI_UNSUPPORTED);
}

} // namespace httpboot
