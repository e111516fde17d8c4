#include "standin/network/transport/dhcp/dhcp4.h"

#include "network/netlib/nic.h"
#include "network/netlib/random.h"

namespace standin::transport {
namespace {

enum MESSAGE_TYPE : uint8_t { kDiscover = 1, kOffer, kRequest, kAcknowledgement = 5, kRefusal };

constexpr uint16_t kServerPort = 67;
constexpr uint16_t kClientPort = 68;
constexpr uint8_t kBootRequest = 1;
constexpr uint8_t kBootReply = 2;
constexpr uint8_t kEthernet = 1;
constexpr uint16_t kBroadcastFlag = 0x8000;
constexpr uint32_t kMagicCookie = 0x63825363;
constexpr size_t kShortestMessage = 300; // relays may drop anything shorter (RFC 1542)

constexpr uint32_t kDefaultTimeouts[] = {4, 8, 16, 32};
constexpr uint32_t kLongestTimeout = 3600;

Result<Array<uint32_t>> TimeoutsOf(uint32_t tries, const uint32_t* given)
{
    Array<uint32_t> timeouts;
    for (size_t i = 0; i < (tries != 0 ? tries : std::size(kDefaultTimeouts)); i++) {
        const uint32_t usual = kDefaultTimeouts[std::min(i, std::size(kDefaultTimeouts) - 1)];
        TRY(Allocated(
            timeouts.Append(tries && given ? std::min(given[i], kLongestTimeout) : usual)));
    }
    return timeouts;
}

void WriteOption(ByteWriter& writer, DHCP4_OPTION code, const auto& value)
{
    writer.Write(code).Write(static_cast<uint8_t>(BytesOf(value).size())).Write(value);
}

EFI_IPv4_ADDRESS AddressIn(const EFI_DHCP4_PACKET& packet, DHCP4_OPTION code)
{
    return ReadAt<EFI_IPv4_ADDRESS>(OptionIn(packet, code)).value_or(EFI_IPv4_ADDRESS{});
}

// A server that names no mask means that of the address's class.
EFI_IPv4_ADDRESS MaskIn(const EFI_DHCP4_PACKET& packet)
{
    const auto addressClass =
        std::min(Ipv4ClassOf(Ipv4Value(packet.Header.YourAddr)), IPV4_CLASS::C);
    return ReadAt<EFI_IPv4_ADDRESS>(OptionIn(packet, kDhcp4SubnetMask))
        .value_or(Ipv4Address(PrefixMask(8 * static_cast<unsigned>(addressClass))));
}

bool GrantsAddress(const EFI_DHCP4_PACKET& packet)
{
    return Ipv4HostAddressValid(Ipv4Value(packet.Header.YourAddr), Ipv4Value(MaskIn(packet)));
}

} // namespace

EFI_STATUS Dhcp4::GetModeData(EFI_DHCP4_MODE_DATA* mode)
{
    TRY(Require(mode, EFI_INVALID_PARAMETER));
    const HARDWARE_ADDRESS mac = TRY(MacAddressOfHandle(adapter_.Handle));
    *mode = {.State = state_,
             .ConfigData = {.Dhcp4Callback = config_.Callback, .CallbackContext = config_.Context},
             .ClientMacAddress = mac.Address};
    if (state_ == Dhcp4Bound) {
        mode->ClientAddress = reply_->Header.YourAddr;
        mode->ServerAddress = AddressIn(*reply_, kDhcp4ServerId);
        mode->RouterAddress = AddressIn(*reply_, kDhcp4Routers);
        mode->SubnetMask = MaskIn(*reply_);
        mode->LeaseTime = ReadAt<Be32>(OptionIn(*reply_, kDhcp4LeaseTime)).value_or(UINT32_MAX);
        mode->ReplyPacket = reply_.get();
    }
    return EFI_SUCCESS;
}

EFI_STATUS Dhcp4::Configure(const EFI_DHCP4_CONFIG_DATA* config)
{
    TRY(Require(!channel_, EFI_ACCESS_DENIED));
    if (!config) {
        config_ = {};
        return Stop();
    }
    TRY(Require(config->OptionCount == 0 || config->OptionList, EFI_INVALID_PARAMETER));
    TRY(Require(Ipv4Value(config->ClientAddress) == 0, EFI_UNSUPPORTED));

    CONFIGURATION fresh = {.Callback = config->Dhcp4Callback, .Context = config->CallbackContext};
    fresh.DiscoverTimeouts = TRY(TimeoutsOf(config->DiscoverTryCount, config->DiscoverTimeout));
    fresh.RequestTimeouts = TRY(TimeoutsOf(config->RequestTryCount, config->RequestTimeout));
    for (const auto* option : std::span(config->OptionList, config->OptionCount))
        TRY(Allocated(fresh.Options.AppendAll(BytesAt(option, sizeof(*option) + option->Length))));
    config_ = std::move(fresh);
    if (state_ == Dhcp4Stopped)
        state_ = Dhcp4Init;
    return EFI_SUCCESS;
}

EFI_STATUS Dhcp4::Start(EFI_EVENT completion)
{
    const RaisedTpl raised(TPL_CALLBACK);
    TRY(Require(state_ != Dhcp4Stopped, EFI_NOT_STARTED));
    TRY(Require(state_ == Dhcp4Init && !channel_, EFI_ALREADY_STARTED));

    // An instance without an address takes no unicast packets, so the server is told to broadcast.
    const HARDWARE_ADDRESS mac = TRY(MacAddressOfHandle(adapter_.Handle));
    header_ = {.OpCode = kBootRequest, .HwType = kEthernet};
    header_.Reserved = ReverseBytes16(kBroadcastFlag);
    header_.HwAddrLen = CopyBytes(header_.ClientHwAddr, mac.Span());
    header_.Xid = TRY(RandomU32FromRng());

    const CHANNEL_SETTINGS settings = {
        kProtocolUdp, {.Port = kClientPort}, {Ipv4Address(kIpv4Broadcast), kServerPort}};
    PoolPtr<Channel> channel = TRY(OpenChannel(adapter_, settings, *this));
    TRY(Require(channel->HasLink(), EFI_NO_MEDIA));
    channel_ = std::move(channel);
    completion_ = completion;
    outcome_ = EFI_NOT_READY;
    discoveries_ = seconds_ = 0;
    EndOnError(Discover());

    if (completion) {
        OnLull();
        return EFI_SUCCESS;
    }
    for (; channel_; network::Yield(raised))
        channel_->Poll();
    return outcome_;
}

EFI_STATUS Dhcp4::Stop()
{
    channel_ = nullptr;
    reply_ = nullptr;
    outcome_ = EFI_ABORTED;
    state_ = Dhcp4Stopped;
    return EFI_SUCCESS;
}

void Dhcp4::OnArrival(Bytes bytes)
{
    PACKET packet = PacketOf<EFI_DHCP4_PACKET>(bytes);
    if (!packet || packet->Header.OpCode != kBootReply || packet->Header.Xid != header_.Xid ||
        packet->Magik != ReverseBytes32(kMagicCookie) ||
        !BytesEqual(Bytes(packet->Header.ClientHwAddr).first(header_.HwAddrLen),
                    Bytes(header_.ClientHwAddr).first(header_.HwAddrLen)))
        return;

    const uint8_t type = ReadAt<uint8_t>(OptionIn(*packet, kDhcp4MessageType)).value_or(0);
    if (state_ == Dhcp4Selecting && type == kOffer)
        EndOnError(ConsiderOffer(std::move(packet)));
    else if (state_ == Dhcp4Requesting)
        EndOnError(TakeAnswer(std::move(packet), type));
}

void Dhcp4::OnAlarm()
{
    if (state_ == Dhcp4Requesting)
        EndOnError(Request());
    else if (state_ == Dhcp4Selecting)
        EndOnError(reply_ ? SelectOffer() : Discover());
}

void Dhcp4::OnLull()
{
    if (state_ == Dhcp4Selecting || state_ == Dhcp4Requesting)
        return;
    channel_ = nullptr;
    if (completion_)
        gBootServices->SignalEvent(completion_);
}

EFI_STATUS Dhcp4::Discover()
{
    TRY(Require(discoveries_ < config_.DiscoverTimeouts.Size(), EFI_TIMEOUT));
    state_ = Dhcp4Selecting;
    reply_ = nullptr;
    header_.Seconds = ReverseBytes16(std::min<uint32_t>(seconds_, UINT16_MAX));
    return Send(kDiscover, Dhcp4SendDiscover, config_.DiscoverTimeouts[discoveries_++]);
}

// The caller takes the offer at once, keeps it in mind until the time is up, or spurns it.
EFI_STATUS Dhcp4::ConsiderOffer(PACKET offer)
{
    const EFI_STATUS verdict = Consult(Dhcp4RcvdOffer, offer);
    if (verdict == EFI_ABORTED)
        return verdict;
    if (IsError(verdict) && verdict != EFI_NOT_READY)
        return EFI_SUCCESS;

    const bool isTaken = !IsError(verdict) && GrantsAddress(*offer);
    if (!reply_ || GrantsAddress(*offer))
        reply_ = std::move(offer);
    return isTaken ? SelectOffer() : EFI_SUCCESS;
}

EFI_STATUS Dhcp4::SelectOffer()
{
    const EFI_STATUS verdict = Consult(Dhcp4SelectOffer, reply_);
    if (verdict == EFI_ABORTED)
        return verdict;
    if (IsError(verdict) || !GrantsAddress(*reply_))
        return Discover();
    state_ = Dhcp4Requesting;
    requests_ = 0;
    return Request();
}

EFI_STATUS Dhcp4::Request()
{
    TRY(Require(requests_ < config_.RequestTimeouts.Size(), EFI_TIMEOUT));
    return Send(kRequest, Dhcp4SendRequest, config_.RequestTimeouts[requests_++]);
}

EFI_STATUS Dhcp4::TakeAnswer(PACKET answer, uint8_t type)
{
    if (AddressIn(*answer, kDhcp4ServerId) != AddressIn(*reply_, kDhcp4ServerId))
        return EFI_SUCCESS;
    if (type == kRefusal) {
        Consult(Dhcp4RcvdNak, answer);
        return Discover();
    }
    if (type != kAcknowledgement || !GrantsAddress(*answer))
        return EFI_SUCCESS;

    TRY(Require(!IsError(Consult(Dhcp4RcvdAck, answer)), EFI_ABORTED));
    reply_ = std::move(answer);
    state_ = Dhcp4Bound;
    outcome_ = EFI_SUCCESS;
    return EFI_SUCCESS;
}

EFI_STATUS Dhcp4::Send(uint8_t type, EFI_DHCP4_EVENT event, uint32_t timeout)
{
    PACKET packet = TRY(Allocated(Compose(type)));
    TRY(Require(!IsError(Consult(event, packet)), EFI_ABORTED));
    channel_->Send({MessageOf(*packet)});
    channel_->SetAlarm(timeout * kSecond);
    seconds_ += timeout;
    return EFI_SUCCESS;
}

Dhcp4::PACKET Dhcp4::Compose(uint8_t type) const
{
    uint8_t buffer[kLargestDhcpMessage];
    ByteWriter writer(buffer);
    writer.Write(header_).Write(Be32(kMagicCookie));
    WriteOption(writer, kDhcp4MessageType, type);
    WriteOption(writer, kDhcp4MaxMessageSize, Be16(kLargestDhcpMessage));
    if (type == kRequest) {
        WriteOption(writer, kDhcp4RequestedAddress, reply_->Header.YourAddr);
        WriteOption(writer, kDhcp4ServerId, AddressIn(*reply_, kDhcp4ServerId));
    }
    writer.Write(config_.Options).Write(kDhcp4End);
    while (writer && writer.Offset() < kShortestMessage)
        writer.Write(kDhcp4Pad);
    return writer ? PacketOf<EFI_DHCP4_PACKET>(writer.Written()) : nullptr;
}

// The caller may change the packet, or name one of its own to be copied in its place.
EFI_STATUS Dhcp4::Consult(EFI_DHCP4_EVENT event, PACKET& packet)
{
    if (!config_.Callback)
        return EFI_SUCCESS;
    EFI_DHCP4_PACKET* other = nullptr;
    TRY(config_.Callback(&Protocol, config_.Context, state_, event, packet.get(), &other));
    if (other)
        packet = TRY(Allocated(PacketOf<EFI_DHCP4_PACKET>(MessageOf(*other))));
    return EFI_SUCCESS;
}

void Dhcp4::EndOnError(EFI_STATUS status)
{
    if (!IsError(status))
        return;
    outcome_ = status;
    state_ = Dhcp4Init;
    reply_ = nullptr;
}

} // namespace standin::transport
