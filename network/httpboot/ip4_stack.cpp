#include "network/httpboot/ip4_stack.h"

#include "base/dxe/console.h"
#include "network/httpboot/dhcp_messages.h"

namespace httpboot {
namespace {

constexpr uint32_t kDiscoverTimeouts[] = {4, 8, 16, 32}; // seconds, one for each try

// What a boot may need: the network's settings, the lease and the boot file.
constexpr auto kWantedOptions = std::to_array<uint8_t>({
    kDhcp4SubnetMask,        kDhcp4TimeOffset,        kDhcp4Routers,
    kDhcp4TimeServers,       kDhcp4Ien116NameServers, kDhcp4NameServers,
    kDhcp4HostName,          kDhcp4BootFileSize,      kDhcp4DomainName,
    kDhcp4RootPath,          kDhcp4ExtensionsPath,    kDhcp4MaxReassemblySize,
    kDhcp4DefaultTimeToLive, kDhcp4BroadcastAddress,  kDhcp4NisDomain,
    kDhcp4NisServers,        kDhcp4NtpServers,        kDhcp4VendorSpecific,
    kDhcp4RequestedAddress,  kDhcp4LeaseTime,         kDhcp4ServerId,
    kDhcp4RenewalTime,       kDhcp4RebindingTime,     kDhcp4VendorClass,
    kDhcp4BootFile,          kDhcp4MachineId,
});

struct [[gnu::packed]] MACHINE_ID {
    uint8_t Type; // 0 for a UUID
    EFI_GUID Uuid;
};

EFI_STATUS Dhcp4EventCallback(EFI_DHCP4_PROTOCOL*, void* context, EFI_DHCP4_STATE,
                              EFI_DHCP4_EVENT event, EFI_DHCP4_PACKET* packet,
                              EFI_DHCP4_PACKET** newPacket)
{
    auto& exchange = *static_cast<DHCP_EXCHANGE*>(context);
    if (event < Dhcp4SendDiscover || event > Dhcp4RcvdAck)
        return EFI_SUCCESS;
    const MutableBytes message =
        packet ? MutableBytesAt(&packet->Header, packet->Length) : MutableBytes();
    LimitDhcp4MessageSize(message);

    if (event == Dhcp4SelectOffer) {
        OFFER_SLOT* slot =
            TRY(Require(exchange.Offers.SelectBootOffer(exchange.HaveUri), EFI_ABORTED));
        *newPacket = reinterpret_cast<EFI_DHCP4_PACKET*>(&slot->Packet);
        return EFI_SUCCESS;
    }
    const bool received = event == Dhcp4RcvdOffer || event == Dhcp4RcvdAck;
    if (packet && IsError(exchange.Callback.Report(HttpBootDhcp4, received, message)))
        return EFI_ABORTED;
    if (event != Dhcp4RcvdOffer)
        return EFI_SUCCESS;
    exchange.Offers.Cache(message, ClassifyDhcp4Offer);
    return EFI_NOT_READY; // a better offer, or a proxy's, may follow
}

} // namespace

template <>
EFI_STATUS Ip4Stack::ConfigureDhcp(DHCP_EXCHANGE& exchange)
{
    const CLIENT_IDENTITY identity = IdentityOf(controller_);
    const auto wanted = Option<kDhcp4ParameterRequest>(kWantedOptions);
    const auto machine =
        Option<kDhcp4MachineId>(MACHINE_ID{.Uuid = SystemUuidFromSmbios().value_or(EFI_GUID())});
    const auto interface = Option<kDhcp4Interface>(identity.Interface);
    const auto architecture = Option<kDhcp4Architecture>(Be16(kArchitectureX64Http));
    const auto vendorClass = Option<kDhcp4VendorClass>(identity.VendorClass);
    const auto options =
        OptionList<EFI_DHCP4_PACKET_OPTION>(wanted, machine, interface, architecture, vendorClass);

    const EFI_DHCP4_CONFIG_DATA config = {.DiscoverTryCount = std::size(kDiscoverTimeouts),
                                          .DiscoverTimeout = kDiscoverTimeouts,
                                          .Dhcp4Callback = Dhcp4EventCallback,
                                          .CallbackContext = &exchange,
                                          .OptionCount = options.size(),
                                          .OptionList = options.data()};
    return dhcp_->Configure(dhcp_.Get(), &config);
}

template <>
EFI_STATUS Ip4Stack::RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info)
{
    TRY(ForceStaticIp4Policy(config_));
    TRY(ConfigureDhcp(exchange));
    TRY(dhcp_->Start(dhcp_.Get(), nullptr));
    EFI_DHCP4_MODE_DATA mode = {};
    TRY(dhcp_->GetModeData(dhcp_.Get(), &mode));
    info.StationIp.v4 = mode.ClientAddress;
    info.SubnetMask = mode.SubnetMask;
    info.GatewayIp.v4 = mode.RouterAddress;
    TRY(UseGateway(mode.RouterAddress));

    const uint8_t* address = mode.ClientAddress.Addr;
    ConsolePrint("\n  Station IP address is %d.%d.%d.%d\n", address[0], address[1], address[2],
                 address[3]);

    DropDhcpCallback();
    return EFI_SUCCESS;
}

// The HTTP protocol looks the host up itself, with these servers.
template <>
EFI_STATUS Ip4Stack::ResolveBootInfo(Bytes nameServers, BOOT_INFO& info)
{
    return UseNameServers(nameServers, info);
}

} // namespace httpboot
