#include "standin/network/transport/dns/resolver.h"

#include "network/netlib/random.h"
#include "network/netlib/service_child.h"
#include "standin/network/transport/dhcp/message.h"
#include "standin/network/transport/exchange.h"

namespace standin::transport {
namespace {

constexpr uint16_t kServerPort = 53;
constexpr uint32_t kMostSeconds = 60;

EFI_STATUS LearnFromOffer(EFI_DHCP4_PROTOCOL*, void* context, EFI_DHCP4_STATE,
                          EFI_DHCP4_EVENT event, EFI_DHCP4_PACKET* packet, EFI_DHCP4_PACKET**)
{
    if (event == Dhcp4SendDiscover)
        return EFI_SUCCESS;
    const auto servers = ElementsOf<EFI_IPv4_ADDRESS>(OptionIn(*packet, kDhcp4NameServers));
    if (servers.empty())
        return EFI_NOT_READY;

    auto& resolver = *static_cast<RESOLVER*>(context);
    resolver.AddServers(servers);
    if (const auto router = ReadAt<EFI_IPv4_ADDRESS>(OptionIn(*packet, kDhcp4Routers)))
        resolver.Station.Gateway = *router;
    return EFI_ABORTED;
}

// An offer says all that is needed, so it is never taken up. Not every server answers DHCPINFORM.
EFI_STATUS AskDhcp4(const ADAPTER& adapter, RESOLVER& resolver)
{
    static constexpr uint32_t kTimeouts[] = {4, 4};
    static constexpr uint8_t kWanted[] = {kDhcp4ParameterRequest, 2, kDhcp4Routers,
                                          kDhcp4NameServers};
    const auto* wanted = reinterpret_cast<const EFI_DHCP4_PACKET_OPTION*>(kWanted);
    const EFI_DHCP4_CONFIG_DATA config = {.DiscoverTryCount = std::size(kTimeouts),
                                          .DiscoverTimeout = kTimeouts,
                                          .Dhcp4Callback = LearnFromOffer,
                                          .CallbackContext = &resolver,
                                          .OptionCount = 1,
                                          .OptionList = &wanted};
    const auto dhcp = TRY(ServiceChild<EFI_DHCP4_PROTOCOL>::Temporary(adapter.Handle));
    TRY(dhcp->Configure(dhcp.Get(), &config));
    const EFI_STATUS status = dhcp->Start(dhcp.Get(), nullptr);
    return Require(!resolver.Servers.IsEmpty(), status);
}

EFI_STATUS LearnFromReply(EFI_DHCP6_PROTOCOL*, void* context, EFI_DHCP6_PACKET* packet)
{
    const auto servers = ElementsOf<EFI_IPv6_ADDRESS>(OptionIn(*packet, kDhcp6NameServers));
    return servers.empty() ? EFI_NOT_READY : static_cast<RESOLVER*>(context)->AddServers(servers);
}

EFI_STATUS AskDhcp6(const ADAPTER& adapter, RESOLVER& resolver)
{
    static constexpr EFI_DHCP6_RETRANSMISSION kSchedule = {.Irt = 1, .Mrc = 3};
    static constexpr Be16 kWanted[] = {kDhcp6OptionRequest, sizeof(Be16), kDhcp6NameServers};
    const auto* wanted = reinterpret_cast<const EFI_DHCP6_PACKET_OPTION*>(kWanted);
    const auto dhcp = TRY(ServiceChild<EFI_DHCP6_PROTOCOL>::Temporary(adapter.Handle));
    return dhcp->InfoRequest(dhcp.Get(), true, wanted, 0, nullptr, &kSchedule, nullptr,
                             LearnFromReply, &resolver);
}

} // namespace

Result<Array<Address>> RESOLVER::Resolve(const ADAPTER& adapter, NarrowView name,
                                         const RaisedTpl& raised)
{
    const bool isV6 = Station.Ip.IsV6();
    const uint16_t id = TRY(RandomU32FromRng());
    const Array<uint8_t> query =
        TRY(ComposeQuery(id, name, isV6 ? RECORD_TYPE::Ipv6 : RECORD_TYPE::Ipv4));
    if (Servers.IsEmpty())
        TRY(isV6 ? AskDhcp6(adapter, *this) : AskDhcp4(adapter, *this));

    Result<Array<Address>> answer = EFI_TIMEOUT;
    const auto judge = [&](Bytes bytes) {
        answer = ReadAnswer(query.Span(), bytes);
        return answer.Status();
    };
    EFI_STATUS status = EFI_TIMEOUT;
    for (uint32_t round = 0; round < Rounds; round++) {
        for (const Address& server : Servers) {
            Exchange exchange(raised);
            status = exchange.Open(adapter, Station, {server, kServerPort});
            if (IsError(status))
                continue;
            status = exchange.Ask(query.Span(), std::min(Seconds, kMostSeconds) * kSecond, judge);
            if (answer || answer.Status() == EFI_NOT_FOUND)
                return answer;
        }
    }
    return status;
}

} // namespace standin::transport
