#include "standin/network/transport/ip_version.h"

#include "base/dxe/ip6_mode.h"

namespace standin::transport {

Result<size_t> CHANNEL_IPV4::Configure(PROTOCOL& ip, CHANNEL_SETTINGS& settings)
{
    const STATION& station = settings.Station;
    const CONFIG_DATA config = {
        .DefaultProtocol = settings.Protocol,
        .AcceptBroadcast = IsGroup(settings.Peer.Ip.As<ADDRESS>()),
        .StationAddress = station.Ip.As<ADDRESS>(),
        .SubnetMask = station.Mask,
        .TypeOfService = settings.TrafficClass,
        .TimeToLive = settings.HopLimit,
    };
    TRY(ip.Configure(&ip, &config));

    // A gateway of another subnet is refused, and the hosts of this one can still be reached.
    constexpr ADDRESS kAny = {};
    if (station.Gateway != kAny)
        ip.Routes(&ip, false, &kAny, &kAny, &station.Gateway);

    MODE_DATA mode = {};
    TRY(ip.GetModeData(&ip, &mode, nullptr, nullptr));
    return mode.MaxPacketSize;
}

Result<size_t> CHANNEL_IPV6::Configure(PROTOCOL& ip, CHANNEL_SETTINGS& settings)
{
    const CONFIG_DATA config = {
        .DefaultProtocol = settings.Protocol,
        .DestinationAddress = settings.Peer.Ip.As<ADDRESS>(),
        .StationAddress = settings.Station.Ip.As<ADDRESS>(),
        .TrafficClass = settings.TrafficClass,
        .HopLimit = settings.HopLimit,
    };
    TRY(ip.Configure(&ip, &config));

    Ip6ModeData mode;
    TRY(ip.GetModeData(&ip, &mode, nullptr, nullptr));
    settings.Station.Ip = mode.ConfigData.StationAddress;
    return mode.MaxPacketSize;
}

STATION RoutedStation(const ADAPTER& adapter, EFI_IPv4_ADDRESS address, EFI_IPv4_ADDRESS mask,
                      uint16_t port)
{
    const auto gateways = ConfiguredAddresses<IPV4>(adapter, IPV4::kGateways);
    return {address, mask, gateways.IsEmpty() ? EFI_IPv4_ADDRESS{} : gateways[0], port};
}

} // namespace standin::transport
