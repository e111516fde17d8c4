#include "standin/network/transport/channel.h"

#include "base/array.h"
#include "base/list.h"
#include "network/netlib/checksum.h"
#include "network/netlib/completion.h"
#include "network/netlib/deferred_call.h"
#include "network/netlib/fragments.h"
#include "network/netlib/random.h"
#include "network/netlib/service_child.h"
#include "standin/network/transport/ip_version.h"
#include "standin/network/transport/tcp/segment.h"

namespace standin::transport {
namespace {

// Beyond this many packets that wait for the link or for a neighbour, further ones count as lost.
constexpr size_t kMostUnsent = 256;

template <typename VERSION>
class IpChannel final : public Channel {
public:
    using Channel::Channel;

    ~IpChannel() override
    {
        if (ip_)
            ip_->Configure(ip_.Get(), nullptr);
    }

    EFI_STATUS Open(const ADAPTER& adapter)
    {
        TRY(alarm_.Create<&IpChannel::Serve>(*this));
        ip_ = TRY(ServiceChild<PROTOCOL>::ForDriver(adapter.Handle, adapter.Driver));
        capacity_ = TRY(VERSION::Configure(*ip_.Get(), settings_));
        if (settings_.Station.Port == 0)
            settings_.Station.Port = NextEphemeralPort();
        return AwaitArrival();
    }

    size_t Capacity() const override { return capacity_; }
    EFI_HANDLE IpHandle() const override { return ip_.Handle(); }

    bool HasLink() const override
    {
        EFI_SIMPLE_NETWORK_MODE mode = {};
        ip_->GetModeData(ip_.Get(), nullptr, nullptr, &mode);
        return !mode.MediaPresentSupported || mode.MediaPresent;
    }

    EFI_STATUS Send(std::initializer_list<Bytes> pieces) override
    {
        OUTGOING* outgoing = TRY(SpareOutgoing());
        Array<uint8_t>& bytes = outgoing->Payload;
        TRY(Allocated(bytes.Resize(IsUdp() ? sizeof(UDP_HEADER) : 0)));
        for (const Bytes piece : pieces)
            TRY(Allocated(bytes.AppendAll(piece)));
        Seal(bytes.Span());

        const auto size = static_cast<uint32_t>(bytes.Size());
        outgoing->Data = {.DestinationAddress = settings_.Peer.Ip.template As<ADDRESS>(),
                          .FragmentCount = 1,
                          .FragmentTable = {{size, bytes.Data()}}};
        outgoing->Data.*VERSION::kDataLength = size;
        outgoing->Token = {outgoing->Sent.Arm(), EFI_NOT_READY, {.TxData = &outgoing->Data}};
        const EFI_STATUS status = ip_->Transmit(ip_.Get(), &outgoing->Token);
        outgoing->WasAccepted = !IsError(status);
        return status;
    }

    void SetAlarm(uint32_t milliseconds) override { alarm_.Set(milliseconds); }

    void Poll() override
    {
        ip_->Poll(ip_.Get());
        DispatchDeferredCalls();
        Serve();
    }

private:
    using ADDRESS = typename VERSION::ADDRESS;
    using PROTOCOL = typename VERSION::PROTOCOL;

    struct OUTGOING {
        LINK_NODE Link;
        Completion Sent;
        bool WasAccepted;
        typename VERSION::TOKEN Token;
        typename VERSION::TRANSMIT_DATA Data;
        Array<uint8_t> Payload;
    };

    bool IsUdp() const { return settings_.Protocol == kProtocolUdp; }

    // Both versions' pseudo-headers have the same sum.
    uint16_t ChecksumOf(Bytes bytes, Bytes source, Bytes destination) const
    {
        const Be16 rest[] = {settings_.Protocol, static_cast<uint16_t>(bytes.size())};
        return Checksum().Add(source).Add(destination).Add(BytesOf(rest)).Add(bytes).Complement();
    }

    void Seal(MutableBytes bytes) const
    {
        const PORTS ports = {settings_.Station.Port, settings_.Peer.Port};
        if (IsUdp())
            WriteAt(bytes, 0, UDP_HEADER{ports, static_cast<uint16_t>(bytes.size())});
        else
            WriteAt(bytes, 0, ports);

        const uint16_t sum =
            ChecksumOf(bytes, settings_.Station.Ip.Octets(), settings_.Peer.Ip.Octets());
        if (IsUdp())
            WriteAt<uint16_t>(bytes, offsetof(UDP_HEADER, Checksum), sum != 0 ? sum : UINT16_MAX);
        else
            WriteAt(bytes, offsetof(TCP_HEADER, Checksum), sum);
    }

    Result<OUTGOING*> SpareOutgoing()
    {
        OUTGOING* spare = outgoing_.Find(
            [](const OUTGOING& each) { return !each.WasAccepted || each.Sent.IsDone(); });
        if (spare)
            return spare;
        TRY(Require(outgoing_.Count() < kMostUnsent, EFI_NOT_READY));
        PoolPtr<OUTGOING> fresh = TRY(Allocated(PoolNew<OUTGOING>()));
        TRY(fresh->Sent.Create());
        return &outgoing_.InsertBack(std::move(fresh));
    }

    EFI_STATUS AwaitArrival()
    {
        arrival_ = {alarm_.WakeEvent(), EFI_NOT_READY};
        const EFI_STATUS status = ip_->Receive(ip_.Get(), &arrival_);
        if (IsError(status) && arrival_.Status == EFI_NOT_READY)
            arrival_.Status = status;
        return status;
    }

    // Packets wait in the IP instance until a poll has ended, so that they are answered together.
    void Serve()
    {
        while (arrival_.Status != EFI_NOT_READY) {
            if (!IsError(arrival_.Status)) {
                Receive(*arrival_.Packet.RxData);
                gBootServices->SignalEvent(arrival_.Packet.RxData->RecycleSignal);
            }
            if (IsError(AwaitArrival()))
                break;
        }
        if (alarm_.HasRung())
            listener_.OnAlarm();
        listener_.OnLull();
    }

    void Receive(const auto& packet)
    {
        if (packet.FragmentCount == 1)
            return Receive(*packet.Header, DataOf(packet.FragmentTable[0]));

        Array<uint8_t> whole;
        for (const EFI_FRAGMENT_DATA& fragment : FragmentsOf(packet)) {
            if (!whole.AppendAll(DataOf(fragment)))
                return;
        }
        Receive(*packet.Header, whole.Span());
    }

    void Receive(const auto& ipHeader, Bytes bytes)
    {
        const ADDRESS source = ipHeader.SourceAddress;
        const ADDRESS destination = ipHeader.DestinationAddress;
        const auto peer = settings_.Peer.Ip.template As<ADDRESS>();
        const std::optional<PORTS> ports = ReadAt<PORTS>(bytes);
        if (!ports || ports->Destination != settings_.Station.Port)
            return;
        if (!VERSION::IsGroup(peer) && (source != peer || ports->Source != settings_.Peer.Port))
            return;

        const auto isIntact = [&](Bytes summed) {
            return ChecksumOf(summed, BytesOf(source), BytesOf(destination)) == 0;
        };
        if (!IsUdp()) {
            if (isIntact(bytes))
                listener_.OnArrival(bytes);
            return;
        }

        const std::optional<UDP_HEADER> udp = ReadAt<UDP_HEADER>(bytes);
        if (!udp || udp->Length < sizeof(UDP_HEADER) || udp->Length > bytes.size())
            return;
        bytes = bytes.first(udp->Length);
        if (udp->Checksum == 0 ? !settings_.Peer.Ip.IsV6() : isIntact(bytes))
            listener_.OnArrival(bytes.subspan(sizeof(UDP_HEADER)));
    }

    network::Alarm alarm_;
    size_t capacity_ = 0;
    typename VERSION::TOKEN arrival_ = {};
    OwningList<&OUTGOING::Link> outgoing_;
    ServiceChild<PROTOCOL> ip_; // goes before the tokens that it holds
};

template <typename VERSION>
Result<PoolPtr<Channel>> Open(const ADAPTER& adapter, const CHANNEL_SETTINGS& settings,
                              Listener& listener)
{
    auto channel = TRY(Allocated(PoolNew<IpChannel<VERSION>>(settings, listener)));
    TRY(channel->Open(adapter));
    return PoolPtr<Channel>(std::move(channel));
}

} // namespace

Result<PoolPtr<Channel>> OpenChannel(const ADAPTER& adapter, const CHANNEL_SETTINGS& settings,
                                     Listener& listener)
{
    return settings.Peer.Ip.IsV6() ? Open<CHANNEL_IPV6>(adapter, settings, listener)
                                   : Open<CHANNEL_IPV4>(adapter, settings, listener);
}

uint16_t NextEphemeralPort()
{
    constexpr uint16_t kFirst = 49152;
    constexpr uint16_t kCount = 16384;
    static constinit uint32_t counter = 0;
    if (counter == 0)
        counter = RandomU32FromRng().ValueOr(0);
    return kFirst + ++counter % kCount;
}

} // namespace standin::transport
