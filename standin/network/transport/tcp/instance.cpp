#include "standin/network/transport/tcp/instance.h"

#include "base/dxe/device_path.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/fragments.h"
#include "network/netlib/random.h"
#include "standin/network/token.h"

namespace standin::transport {
namespace {

using network::Serialized;

Result<CHANNEL_SETTINGS> SettingsOf(const EFI_TCP4_CONFIG_DATA& config)
{
    const EFI_TCP4_ACCESS_POINT& point = config.AccessPoint;
    TRY(Require(!point.UseDefaultAddress, EFI_UNSUPPORTED));
    return CHANNEL_SETTINGS{kProtocolTcp,
                            {point.StationAddress, point.SubnetMask, {}, point.StationPort},
                            {point.RemoteAddress, point.RemotePort},
                            config.TypeOfService,
                            config.TimeToLive};
}

Result<CHANNEL_SETTINGS> SettingsOf(const EFI_TCP6_CONFIG_DATA& config)
{
    const EFI_TCP6_ACCESS_POINT& point = config.AccessPoint;
    return CHANNEL_SETTINGS{kProtocolTcp,
                            {.Ip = point.StationAddress, .Port = point.StationPort},
                            {point.RemoteAddress, point.RemotePort},
                            config.TrafficClass,
                            config.HopLimit};
}

Connection::PATIENCE PatienceOf(const EFI_TCP_OPTION* options)
{
    Connection::PATIENCE patience;
    if (options && options->ConnectionTimeout != 0)
        patience.ConnectTime = std::min(options->ConnectionTimeout, UINT32_MAX / kSecond) * kSecond;
    if (options && options->DataRetries != 0)
        patience.Retransmissions = options->DataRetries;
    return patience;
}

// Whether the fragments add up to the length.
bool IsConsistent(const auto* data)
{
    return data && data->DataLength > 0 && SizeOf(FragmentsOf(*data)) == data->DataLength;
}

// The rest of the fragment in which `offset` lies; empty at the end.
MutableBytes PieceAt(Fragments fragments, size_t offset)
{
    for (const EFI_FRAGMENT_DATA& fragment : fragments) {
        if (offset < fragment.FragmentLength)
            return DataOf(fragment).subspan(offset);
        offset -= fragment.FragmentLength;
    }
    return {};
}

} // namespace

template <typename VERSION>
Tcp<VERSION>::Tcp(const ADAPTER& adapter) : adapter_(adapter)
{
    Protocol.GetModeData = Serialized<&Tcp::Protocol, &Tcp::GetModeData>;
    Protocol.Configure = Serialized<&Tcp::Protocol, &Tcp::Configure>;
    Protocol.Connect = Serialized<&Tcp::Protocol, &Tcp::Connect>;
    Protocol.Accept = Unsupported;
    Protocol.Transmit = Serialized<&Tcp::Protocol, &Tcp::Transmit>;
    Protocol.Receive = Serialized<&Tcp::Protocol, &Tcp::Receive>;
    Protocol.Close = Serialized<&Tcp::Protocol, &Tcp::Close>;
    Protocol.Cancel = Serialized<&Tcp::Protocol, &Tcp::Cancel>;
    Protocol.Poll = Serialized<&Tcp::Protocol, &Tcp::Poll>;
    if constexpr (requires { Protocol.Routes; })
        Protocol.Routes = Serialized<&Tcp::Protocol, &Tcp::Routes>;

    // No two handles may have the same path, so even a new instance shows a port.
    const NODE node = {
        .Header = DpHeaderOf<NODE>(), .LocalPort = NextEphemeralPort(), .Protocol = kProtocolTcp};
    Path = DpAppendNode(DpOfHandle(adapter.Handle), &node.Header);
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::GetModeData(EFI_TCP_CONNECTION_STATE* state, CONFIG* config,
                                     typename VERSION::IP_MODE* ipMode,
                                     EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
                                     EFI_SIMPLE_NETWORK_MODE* snpMode)
{
    const Channel* channel = TRY(Require(connection_.GetChannel(), EFI_NOT_STARTED));
    if (state)
        *state = connection_.State();
    if (config) {
        config_.ControlOption = config->ControlOption;
        *config = config_;
    }
    auto* ip = ProtocolOn<typename VERSION::IP>(channel->IpHandle());
    return ip->GetModeData(ip, ipMode, mnpConfig, snpMode);
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::Configure(const CONFIG* config)
{
    if (!config) {
        Cancel(nullptr);
        connection_.Use(nullptr);
        return EFI_SUCCESS;
    }
    TRY(Require(!connection_.GetChannel(), EFI_ACCESS_DENIED));
    TRY(Require(config->AccessPoint.ActiveFlag, EFI_UNSUPPORTED));
    const CHANNEL_SETTINGS settings = TRY(SettingsOf(*config));
    TRY(Require(!settings.Peer.Ip.IsUnspecified() && settings.Peer.Port != 0,
                EFI_INVALID_PARAMETER));
    PoolPtr<Channel> channel = TRY(OpenChannel(adapter_, settings, connection_));
    const STATION station = channel->Settings().Station;
    connection_.Use(std::move(channel));
    patience_ = PatienceOf(config->ControlOption);

    config_ = *config;
    auto& point = config_.AccessPoint;
    point.StationAddress = station.Ip.As<decltype(point.StationAddress)>();
    point.StationPort = station.Port;

    auto& node = const_cast<NODE&>(*DpFindNode<NODE>(Path.get()));
    node.LocalIpAddress = point.StationAddress;
    node.LocalPort = point.StationPort;
    node.RemoteIpAddress = point.RemoteAddress;
    node.RemotePort = point.RemotePort;
    return EFI_SUCCESS;
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::Routes(bool remove, const EFI_IPv4_ADDRESS* subnet,
                                const EFI_IPv4_ADDRESS* mask, const EFI_IPv4_ADDRESS* gateway)
{
    const Channel* channel = TRY(Require(connection_.GetChannel(), EFI_NOT_STARTED));
    auto* ip = ProtocolOn<EFI_IP4_PROTOCOL>(channel->IpHandle());
    return ip->Routes(ip, remove, subnet, mask, gateway);
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::Connect(EFI_TCP_COMPLETION_TOKEN* token)
{
    TRY(Require(token && token->Event, EFI_INVALID_PARAMETER));
    TRY(Require(connection_.GetChannel(), EFI_NOT_STARTED));
    TRY(Require(connection_.State() == TcpStateClosed, EFI_ACCESS_DENIED));
    const uint32_t initial = TRY(RandomU32FromRng());
    TRY(connection_.Connect({initial}, patience_));
    connecting_ = token;
    return EFI_SUCCESS;
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::Transmit(EFI_TCP_IO_TOKEN* token)
{
    TRY(Require(token && token->CompletionToken.Event && IsConsistent(token->Packet.TxData),
                EFI_INVALID_PARAMETER));
    TRY(Require(connection_.GetChannel(), EFI_NOT_STARTED));
    TRY(Require(connection_.IsOpen(), EFI_ACCESS_DENIED));
    TRY(Require(!transmit_.Token, EFI_NOT_READY));
    transmit_ = {token};
    AdvanceTransmit();
    connection_.Flush();
    return EFI_SUCCESS;
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::Receive(EFI_TCP_IO_TOKEN* token)
{
    TRY(Require(token && token->CompletionToken.Event && IsConsistent(token->Packet.RxData),
                EFI_INVALID_PARAMETER));
    TRY(connection_.ReadStatus());
    TRY(Require(!receive_.Token, EFI_NOT_READY));
    receive_ = {token};
    AdvanceReceive();
    return EFI_SUCCESS;
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::Close(EFI_TCP_CLOSE_TOKEN* token)
{
    TRY(Require(token && token->CompletionToken.Event, EFI_INVALID_PARAMETER));
    TRY(Require(connection_.GetChannel(), EFI_NOT_STARTED));
    TRY(Require(token->AbortOnClose, EFI_UNSUPPORTED));
    connection_.Abort();
    OnProgress();
    network::Complete(token->CompletionToken, EFI_SUCCESS);
    return EFI_SUCCESS;
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::Cancel(EFI_TCP_COMPLETION_TOKEN* token)
{
    TRY(Require(connection_.GetChannel(), EFI_NOT_STARTED));
    bool found = !token;
    const auto isMeant = [&](const void* pending) {
        found |= pending == token;
        return pending && (!token || pending == token);
    };
    if (isMeant(connecting_)) {
        connection_.Abort();
        OnProgress();
    }
    if (isMeant(transmit_.Token))
        network::Complete(std::exchange(transmit_, {}).Token->CompletionToken, EFI_ABORTED);
    if (isMeant(receive_.Token))
        FinishReceive(EFI_ABORTED);
    DispatchDeferredCalls();
    return Require(found, EFI_NOT_FOUND);
}

template <typename VERSION>
EFI_STATUS Tcp<VERSION>::Poll()
{
    Channel* channel = TRY(Require(connection_.GetChannel(), EFI_NOT_STARTED));
    channel->Poll();
    DispatchDeferredCalls();
    return EFI_SUCCESS;
}

template <typename VERSION>
size_t Tcp<VERSION>::Take(Bytes data)
{
    size_t taken = 0;
    while (receive_.Token && taken < data.size()) {
        const MutableBytes piece =
            PieceAt(FragmentsOf(*receive_.Token->Packet.RxData), receive_.Done);
        if (piece.empty())
            break;
        const size_t count = CopyBytes(piece, data.subspan(taken));
        receive_.Done += count;
        taken += count;
    }
    return taken;
}

template <typename VERSION>
void Tcp<VERSION>::OnProgress()
{
    if (connecting_ && connection_.State() != TcpStateSynSent) {
        network::Complete(*std::exchange(connecting_, nullptr),
                          connection_.IsOpen() ? EFI_SUCCESS : connection_.Failure());
    }
    if (transmit_.Token)
        AdvanceTransmit();
    if (receive_.Token)
        AdvanceReceive();
}

// A token is complete once the connection has a copy of its data.
template <typename VERSION>
void Tcp<VERSION>::AdvanceTransmit()
{
    const EFI_TCP_TRANSMIT_DATA& data = *transmit_.Token->Packet.TxData;
    while (connection_.IsOpen() && transmit_.Done < data.DataLength) {
        const size_t queued = connection_.Queue(PieceAt(FragmentsOf(data), transmit_.Done));
        if (queued == 0)
            return;
        transmit_.Done += queued;
    }
    network::Complete(std::exchange(transmit_, {}).Token->CompletionToken,
                      connection_.IsOpen() ? EFI_SUCCESS : connection_.Failure());
}

template <typename VERSION>
void Tcp<VERSION>::AdvanceReceive()
{
    connection_.Deliver();
    if (receive_.Done > 0)
        FinishReceive(EFI_SUCCESS);
    else if (IsError(connection_.ReadStatus()))
        FinishReceive(connection_.ReadStatus());
}

template <typename VERSION>
void Tcp<VERSION>::FinishReceive(EFI_STATUS status)
{
    auto [token, left] = std::exchange(receive_, {});
    EFI_TCP_RECEIVE_DATA& data = *token->Packet.RxData;
    data.UrgentFlag = false;
    data.DataLength = left;
    for (EFI_FRAGMENT_DATA& fragment : std::span(data.FragmentTable, data.FragmentCount)) {
        fragment.FragmentLength = std::min(fragment.FragmentLength, left);
        left -= fragment.FragmentLength;
    }
    network::Complete(token->CompletionToken, status);
}

template class Tcp<TCP4>;
template class Tcp<TCP6>;

} // namespace standin::transport
