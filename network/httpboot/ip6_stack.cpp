#include "network/httpboot/ip6_stack.h"

#include "base/dxe/config_items.h"
#include "base/dxe/console.h"
#include "base/dxe/dhcp6_mode.h"
#include "base/dxe/ip6_mode.h"
#include "base/scope.h"
#include "network/httpboot/dhcp_messages.h"
#include "network/netlib/address.h"
#include "network/netlib/completion.h"
#include "network/netlib/dhcp_client.h"
#include "network/netlib/host_lookup.h"
#include "network/netlib/nic.h"
#include "network/netlib/random.h"

namespace httpboot {
namespace {

constexpr EFI_DHCP6_RETRANSMISSION kSolicitTimes = {.Irt = 4, .Mrc = 4, .Mrt = 32, .Mrd = 60};
constexpr std::array<Be16, 4> kWantedOptions = {kDhcp6BootFileUrl, kDhcp6BootFileParameters,
                                                kDhcp6NameServers, kDhcp6VendorClass};
constexpr uint32_t kEnterpriseNumber = 343;

struct [[gnu::packed]] VENDOR_CLASS {
    Be32 Enterprise = kEnterpriseNumber;
    Be16 Length = sizeof(Text);
    decltype(CLIENT_IDENTITY::VendorClass) Text;
};

constexpr EFI_IP6_CONFIG_DATA kIpConfig = {.DefaultProtocol = kProtocolIcmpv6,
                                           .AcceptIcmpErrors = true,
                                           .HopLimit = 64,
                                           .ReceiveTimeout = 50000,
                                           .TransmitTimeout = 50000};
constexpr unsigned kSecondsToWaitForRouter = 10;

EFI_STATUS Dhcp6EventCallback(EFI_DHCP6_PROTOCOL*, void* context, EFI_DHCP6_STATE,
                              EFI_DHCP6_EVENT event, EFI_DHCP6_PACKET* packet,
                              EFI_DHCP6_PACKET** newPacket)
{
    auto& exchange = *static_cast<DHCP_EXCHANGE*>(context);
    if (event == Dhcp6SelectAdvertise) {
        const OFFER_SLOT* slot =
            TRY(Require(exchange.Offers.SelectBootOffer(exchange.HaveUri), EFI_ABORTED));
        *newPacket = static_cast<EFI_DHCP6_PACKET*>(PoolDup(slot->Packet.Size, &slot->Packet));
        return Allocated(*newPacket != nullptr);
    }
    if (event > Dhcp6RcvdReply || !packet)
        return EFI_SUCCESS;

    const Bytes message = BytesAt(&packet->Header, packet->Length);
    const bool received = event == Dhcp6RcvdAdvertise || event == Dhcp6RcvdReply;
    if (IsError(exchange.Callback.Report(HttpBootDhcp6, received, message)))
        return EFI_ABORTED;
    if (event != Dhcp6RcvdAdvertise)
        return EFI_SUCCESS;
    exchange.Offers.Cache(message, ClassifyDhcp6Offer);
    return EFI_NOT_READY; // a better offer, or a proxy's, may follow
}

void PrintStationAddress(const EFI_IPv6_ADDRESS& address)
{
    const auto group = ElementsOf<Be16>(address.Addr);
    ConsolePrint("\n  Station IPv6 address is %x:%x:%x:%x:%x:%x:%x:%x\n", group[0], group[1],
                 group[2], group[3], group[4], group[5], group[6], group[7]);
}

// The server's address is not known yet, so only a route that covers :: will do.
Result<EFI_IPv6_ADDRESS> DefaultGatewayOf(EFI_IP6_PROTOCOL* ip)
{
    Ip6ModeData mode;
    TRY(ip->GetModeData(ip, &mode, nullptr, nullptr));
    for (const EFI_IP6_ROUTE_TABLE& route : mode.Routes()) {
        if (Ip6PrefixEqual(route.Destination, {}, route.PrefixLength))
            return route.Gateway;
    }
    return EFI_NOT_READY;
}

Result<EFI_IPv6_ADDRESS> FindIp6RouteGateway(EFI_IP6_PROTOCOL* ip)
{
    for (unsigned waited = 0;; waited++) {
        const Result<EFI_IPv6_ADDRESS> gateway = DefaultGatewayOf(ip);
        if (gateway.Status() != EFI_NOT_READY)
            return gateway;
        TRY(Require(waited < kSecondsToWaitForRouter, EFI_TIMEOUT));
        const Event second = TRY(Event::Timeout(kTimerSecond));
        while (!second.IsSignalled())
            ip->Poll(ip);
    }
}

// EFI_ABORTED when another machine has the address.
EFI_STATUS AssignIp6StationAddress(EFI_IP6_CONFIG_PROTOCOL* config, EFI_IP6_PROTOCOL* ip,
                                   const EFI_IPv6_ADDRESS& station)
{
    constexpr auto kType = Ip6ConfigDataTypeManualAddress;
    TRY(WriteConfigItem(config, Ip6ConfigDataTypePolicy, BytesOf(Ip6ConfigPolicyManual)));
    Completion detected;
    TRY(detected.Create());
    EFI_EVENT event = detected.Arm();
    TRY(config->RegisterDataNotify(config, kType, event));
    const Deferred unregister([&] { config->UnregisterDataNotify(config, kType, event); });

    const EFI_STATUS status =
        WriteConfigItem(config, kType, BytesOf(EFI_IP6_CONFIG_MANUAL_ADDRESS{station}));
    if (status != EFI_NOT_READY)
        return status;
    detected.Await(ip);

    const auto assigned = ReadConfigItem<EFI_IP6_CONFIG_MANUAL_ADDRESS>(config, kType);
    if (!assigned)
        return assigned.Status() == EFI_OUT_OF_RESOURCES ? EFI_OUT_OF_RESOURCES : EFI_DEVICE_ERROR;
    const auto isOurs = [&station](const auto& entry) { return entry.Address == station; };
    return Require(std::any_of(assigned->begin(), assigned->end(), isOurs), EFI_ABORTED);
}

Result<EFI_IPv6_ADDRESS> ResolveHostByDns6(EFI_HANDLE controller, EFI_IP6_CONFIG_PROTOCOL* config,
                                           const WideString& name, const EFI_IPv6_ADDRESS& station)
{
    const auto servers =
        ReadConfigItem<EFI_IPv6_ADDRESS>(config, Ip6ConfigDataTypeDnsServer).ValueOr({});
    const EFI_DNS6_CONFIG_DATA dnsConfig = {.EnableDnsCache = true,
                                            .Protocol = kProtocolUdp,
                                            .StationIp = station,
                                            .DnsServerCount = static_cast<uint32_t>(servers.Size()),
                                            .DnsServerList = servers.Data()};
    return LookUpHost(controller, dnsConfig, name.CStr());
}

} // namespace

// Routers are only heard under the automatic policy.
template <>
EFI_STATUS Ip6Stack::PrepareAttempt()
{
    EFI_IP6_CONFIG_POLICY policy = {};
    TRY(ReadConfigValue(config_, Ip6ConfigDataTypePolicy, policy));
    if (policy != Ip6ConfigPolicyManual)
        return EFI_SUCCESS;
    return WriteConfigItem(config_, Ip6ConfigDataTypePolicy, BytesOf(Ip6ConfigPolicyAutomatic));
}

template <>
EFI_STATUS Ip6Stack::ConfigureDhcp(DHCP_EXCHANGE& exchange)
{
    const CLIENT_IDENTITY identity = IdentityOf(controller_);
    const auto wanted = Option<kDhcp6OptionRequest>(kWantedOptions);
    const auto interface = Option<kDhcp6Interface>(identity.Interface);
    const auto architecture = Option<kDhcp6Architecture>(Be16(kArchitectureX64Http));
    const auto vendorClass = Option<kDhcp6VendorClass>(VENDOR_CLASS{.Text = identity.VendorClass});
    const auto options =
        OptionList<EFI_DHCP6_PACKET_OPTION>(wanted, interface, architecture, vendorClass);

    const uint32_t associationId = TRY(RandomU32FromRng());
    const EFI_DHCP6_CONFIG_DATA config = {.Dhcp6Callback = Dhcp6EventCallback,
                                          .CallbackContext = &exchange,
                                          .OptionCount = options.size(),
                                          .OptionList = options.data(),
                                          .IaDescriptor = {EFI_DHCP6_IA_TYPE_NA, associationId},
                                          .SolicitRetransmission = &kSolicitTimes};
    return dhcp_->Configure(dhcp_.Get(), &config);
}

template <>
EFI_STATUS Ip6Stack::RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info)
{
    TRY(ConfigureDhcp(exchange));
    TRY(dhcp_->Start(dhcp_.Get()));
    Dhcp6ModeData mode;
    TRY(dhcp_->GetModeData(dhcp_.Get(), &mode, nullptr));
    const std::optional<EFI_IPv6_ADDRESS> leased = mode.Leased();
    TRY(Require(leased.has_value(), EFI_DEVICE_ERROR));
    info.StationIp.v6 = *leased;
    PrintStationAddress(info.StationIp.v6);

    DropDhcpCallback();
    return EFI_SUCCESS;
}

template <>
EFI_STATUS Ip6Stack::ResolveBootInfo(Bytes nameServers, BOOT_INFO& info)
{
    // The manual policy forgets the routers, so the gateway is noted first. One may do without.
    TRY(ip_->Configure(ip_.Get(), &kIpConfig));
    info.GatewayIp.v6 = FindIp6RouteGateway(ip_.Get()).ValueOr({});
    TRY(AssignIp6StationAddress(config_, ip_.Get(), info.StationIp.v6));
    TRY(UseGateway(info.GatewayIp.v6));
    TRY(UseNameServers(nameServers, info));

    Result<EFI_IPv6_ADDRESS> server = UrlHostIpv6(info.BootFileUri.Parts);
    if (!server) {
        const NarrowString host = TRY(UrlHostName(info.BootFileUri.Parts));
        const WideString name = TRY(Allocated(Widen(host)));
        server = ResolveHostByDns6(controller_, config_, name, info.StationIp.v6);
    }
    if (!server)
        ConsolePrint("\n  Error: Could not retrieve the host address from DNS server.\n");
    info.ServerIp = TRY(server);
    return EFI_SUCCESS;
}

} // namespace httpboot
