#include "standin/network/transport/dhcp/dhcp6.h"

#include "network/netlib/nic.h"
#include "network/netlib/random.h"

namespace standin::transport {
namespace {

enum MESSAGE_TYPE : uint8_t { kSolicit = 1, kAdvertise, kRequest, kReply = 7, kInformation = 11 };

constexpr uint16_t kClientPort = 546;
constexpr uint16_t kServerPort = 547;
constexpr EFI_IPv6_ADDRESS kAllServers = {0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2};

constexpr EFI_DHCP6_RETRANSMISSION kUsualRetransmission = {.Irt = 1, .Mrc = 5, .Mrt = 30};
constexpr uint32_t kLongestTimeout = 3600;
constexpr uint64_t kElapsedUnitsPerSecond = 100;

constexpr uint16_t kLinkLayerDuid = 3;    // a DUID-LL of RFC 8415
constexpr uint16_t kEthernetHardware = 1; // of the ARP hardware types
constexpr size_t kEthernetAddressSize = 6;

// It follows from the adapter alone, so a server knows the machine again without anything stored.
struct [[gnu::packed]] LINK_LAYER_DUID {
    Be16 Type = kLinkLayerDuid;
    Be16 HardwareType = kEthernetHardware;
    uint8_t Address[kEthernetAddressSize] = {};
};

Result<LINK_LAYER_DUID> DuidOf(const ADAPTER& adapter)
{
    const HARDWARE_ADDRESS mac = TRY(MacAddressOfHandle(adapter.Handle));
    LINK_LAYER_DUID duid;
    CopyBytes(duid.Address, mac.Span());
    return duid;
}

EFI_STATUS AppendOption(Array<uint8_t>& options, uint16_t code, Bytes value)
{
    const Be16 header[] = {code, static_cast<uint16_t>(value.size())};
    return Allocated(options.AppendAll(BytesOf(header)) && options.AppendAll(value));
}

EFI_STATUS AppendOptions(Array<uint8_t>& options,
                         std::span<const EFI_DHCP6_PACKET_OPTION* const> given)
{
    for (const EFI_DHCP6_PACKET_OPTION* option : given) {
        TRY(AppendOption(options, ReverseBytes16(option->OpCode),
                         {option->Data, ReverseBytes16(option->OpLen)}));
    }
    return EFI_SUCCESS;
}

} // namespace

// One message, repeated at growing intervals, and the answers to it.
class Dhcp6::Transaction {
public:
    Transaction(const RaisedTpl& raised, const EFI_DHCP6_RETRANSMISSION& schedule)
        : exchange_(raised), schedule_(schedule)
    {}

    Array<uint8_t> Options;

    EFI_STATUS Open(const ADAPTER& adapter, MESSAGE_TYPE type, bool withClientId = true)
    {
        header_.MessageType = type;
        TRY(FillRandomFromRng(header_.TransactionId));
        if (withClientId) {
            duid_ = TRY(DuidOf(adapter));
            TRY(AppendOption(Options, kDhcp6ClientId, BytesOf(*duid_)));
        }
        return exchange_.Open(adapter, {.Ip = EFI_IPv6_ADDRESS{}, .Port = kClientPort},
                              {kAllServers, kServerPort});
    }

    bool HasTriesLeft() const
    {
        return (schedule_.Mrc == 0 || tries_ < schedule_.Mrc) &&
               (schedule_.Mrd == 0 || seconds_ < schedule_.Mrd);
    }

    Result<PACKET> Compose() const
    {
        const Be16 elapsed = std::min<uint64_t>(seconds_ * kElapsedUnitsPerSecond, UINT16_MAX);
        Array<uint8_t> message;
        TRY(Allocated(message.AppendAll(BytesOf(header_)) && message.AppendAll(Options.Span())));
        TRY(AppendOption(message, kDhcp6ElapsedTime, BytesOf(elapsed)));
        return Allocated(PacketOf<EFI_DHCP6_PACKET>(message.Span()));
    }

    // As Exchange::Ask, for the answers that belong to this transaction.
    EFI_STATUS Try(const EFI_DHCP6_PACKET& packet, FunctionRef<EFI_STATUS(PACKET&)> judge)
    {
        return exchange_.Ask(MessageOf(packet), NextTimeout() * kSecond, [&](Bytes bytes) {
            PACKET answer = PacketOf<EFI_DHCP6_PACKET>(bytes);
            return answer && Answers(*answer) ? judge(answer) : EFI_NOT_READY;
        });
    }

private:
    uint32_t NextTimeout()
    {
        timeout_ = tries_++ == 0 ? std::max(schedule_.Irt, 1U) : 2 * timeout_;
        timeout_ = std::min(timeout_, kLongestTimeout);
        if (schedule_.Mrt != 0)
            timeout_ = std::min(timeout_, schedule_.Mrt);
        if (schedule_.Mrd != 0)
            timeout_ = std::min(timeout_, schedule_.Mrd - seconds_);
        seconds_ += timeout_;
        return timeout_;
    }

    bool Answers(const EFI_DHCP6_PACKET& packet) const
    {
        const uint8_t expected = header_.MessageType == kSolicit ? kAdvertise : kReply;
        return packet.Header.MessageType == expected &&
               BytesEqual(packet.Header.TransactionId, header_.TransactionId) &&
               !OptionIn(packet, kDhcp6ServerId).empty() &&
               (!duid_ || BytesEqual(OptionIn(packet, kDhcp6ClientId), BytesOf(*duid_)));
    }

    Exchange exchange_;
    EFI_DHCP6_RETRANSMISSION schedule_;
    EFI_DHCP6_HEADER header_ = {};
    std::optional<LINK_LAYER_DUID> duid_;
    uint32_t tries_ = 0;
    uint32_t timeout_ = 0;
    uint32_t seconds_ = 0;
};

EFI_STATUS Dhcp6::GetModeData(EFI_DHCP6_MODE_DATA* mode, EFI_DHCP6_CONFIG_DATA* config)
{
    TRY(Require(!config, EFI_UNSUPPORTED));
    TRY(Require(mode, EFI_INVALID_PARAMETER));
    TRY(Require(config_.has_value(), EFI_ACCESS_DENIED));

    struct [[gnu::packed]] CLIENT_ID {
        uint16_t Length = sizeof(LINK_LAYER_DUID);
        LINK_LAYER_DUID Duid;
    };
    PoolPtr<CLIENT_ID> id = TRY(Allocated(PoolNew<CLIENT_ID>()));
    id->Duid = TRY(DuidOf(adapter_));

    PoolPtr<EFI_DHCP6_IA> association = TRY(Allocated(PoolNew<EFI_DHCP6_IA>()));
    *association = {config_->Association, Dhcp6Init};
    if (reply_) {
        PACKET reply = TRY(Allocated(PacketOf<EFI_DHCP6_PACKET>(MessageOf(*reply_))));
        *association = {
            config_->Association, Dhcp6Bound, reply.release(), 1, {*GrantedAddress(*reply_)}};
    }
    *mode = {reinterpret_cast<EFI_DHCP6_DUID*>(id.release()), association.release()};
    return EFI_SUCCESS;
}

EFI_STATUS Dhcp6::Configure(const EFI_DHCP6_CONFIG_DATA* config)
{
    if (!config) {
        config_.reset();
        return Stop();
    }
    TRY(Require(config->OptionCount == 0 || config->OptionList, EFI_INVALID_PARAMETER));
    TRY(Require(!config->IaInfoEvent && !config->RapidCommit && !config->ReconfigureAccept,
                EFI_UNSUPPORTED));
    const EFI_DHCP6_RETRANSMISSION* soliciting = config->SolicitRetransmission;
    TRY(Require(!soliciting || soliciting->Mrc != 0 || soliciting->Mrd != 0,
                EFI_INVALID_PARAMETER));

    CONFIGURATION fresh = {.Association = config->IaDescriptor,
                           .Soliciting = soliciting ? *soliciting : kUsualRetransmission,
                           .Callback = config->Dhcp6Callback,
                           .Context = config->CallbackContext};
    TRY(AppendOptions(fresh.Options, {config->OptionList, config->OptionCount}));
    config_ = std::move(fresh);
    return EFI_SUCCESS;
}

EFI_STATUS Dhcp6::Start()
{
    const RaisedTpl raised(TPL_CALLBACK);
    TRY(Require(config_.has_value(), EFI_ACCESS_DENIED));
    TRY(Require(!reply_, EFI_ALREADY_STARTED));
    TRY(Require(config_->Association.Type == EFI_DHCP6_IA_TYPE_NA, EFI_UNSUPPORTED));
    const PACKET advertisement = TRY(Solicit(raised));
    reply_ = TRY(Request(raised, *advertisement));
    return EFI_SUCCESS;
}

Result<Dhcp6::PACKET> Dhcp6::Solicit(const RaisedTpl& raised)
{
    Transaction transaction(raised, config_->Soliciting);
    TRY(transaction.Open(adapter_, kSolicit));
    TRY(AppendOption(transaction.Options, kDhcp6IaNa,
                     BytesOf(DHCP6_ASSOCIATION{config_->Association.IaId})));
    TRY(Allocated(transaction.Options.AppendAll(config_->Options.Span())));

    // The caller takes an advertisement at once, or keeps it in mind until the time is up.
    PACKET best;
    const auto consider = [&](PACKET& advertisement) {
        const EFI_STATUS verdict = Consult(Dhcp6Selecting, Dhcp6RcvdAdvertise, advertisement);
        const bool grants = GrantedAddress(*advertisement).has_value();
        if (!best || grants)
            best = std::move(advertisement);
        return verdict == EFI_ABORTED || (grants && !IsError(verdict)) ? verdict : EFI_NOT_READY;
    };

    while (transaction.HasTriesLeft()) {
        PACKET solicit = TRY(transaction.Compose());
        TRY(Consult(Dhcp6Init, Dhcp6SendSolicit, solicit));
        if (const EFI_STATUS status = transaction.Try(*solicit, consider); status != EFI_TIMEOUT)
            TRY(status);
        if (!best)
            continue;
        TRY(Consult(Dhcp6Selecting, Dhcp6SelectAdvertise, best));
        if (GrantedAddress(*best))
            return best;
        best = nullptr;
    }
    return EFI_NO_RESPONSE;
}

Result<Dhcp6::PACKET> Dhcp6::Request(const RaisedTpl& raised, const EFI_DHCP6_PACKET& advertisement)
{
    Transaction transaction(raised, kUsualRetransmission);
    TRY(transaction.Open(adapter_, kRequest));
    for (const DHCP6_OPTION repeated : {kDhcp6ServerId, kDhcp6IaNa})
        TRY(AppendOption(transaction.Options, repeated, OptionIn(advertisement, repeated)));
    TRY(Allocated(transaction.Options.AppendAll(config_->Options.Span())));

    PACKET reply;
    while (!reply && transaction.HasTriesLeft()) {
        PACKET request = TRY(transaction.Compose());
        TRY(Consult(Dhcp6Selecting, Dhcp6SendRequest, request));
        const EFI_STATUS status = transaction.Try(*request, [&reply](PACKET& answer) {
            reply = std::move(answer);
            return EFI_SUCCESS;
        });
        if (status != EFI_TIMEOUT)
            TRY(status);
    }
    TRY(Require(reply != nullptr, EFI_NO_RESPONSE));
    TRY(Consult(Dhcp6Requesting, Dhcp6RcvdReply, reply));
    TRY(Require(GrantedAddress(*reply), EFI_NO_MAPPING));
    return reply;
}

EFI_STATUS Dhcp6::InfoRequest(bool sendClientId, const EFI_DHCP6_PACKET_OPTION* optionRequest,
                              uint32_t optionCount, const EFI_DHCP6_PACKET_OPTION* const* options,
                              const EFI_DHCP6_RETRANSMISSION* retransmission, EFI_EVENT timeout,
                              EFI_DHCP6_INFO_CALLBACK onReply, void* context)
{
    const RaisedTpl raised(TPL_CALLBACK);
    TRY(Require(optionRequest && onReply && (options || optionCount == 0) && retransmission &&
                    (retransmission->Mrc != 0 || retransmission->Mrd != 0),
                EFI_INVALID_PARAMETER));
    TRY(Require(!timeout, EFI_UNSUPPORTED));

    Transaction transaction(raised, *retransmission);
    TRY(transaction.Open(adapter_, kInformation, sendClientId));
    TRY(AppendOptions(transaction.Options, {&optionRequest, 1}));
    TRY(AppendOptions(transaction.Options, {options, optionCount}));
    while (transaction.HasTriesLeft()) {
        const PACKET request = TRY(transaction.Compose());
        const EFI_STATUS status = transaction.Try(
            *request, [&](PACKET& reply) { return onReply(&Protocol, context, reply.get()); });
        if (status != EFI_TIMEOUT)
            return status;
    }
    return EFI_NO_RESPONSE;
}

EFI_STATUS Dhcp6::Stop()
{
    reply_ = nullptr;
    return EFI_SUCCESS;
}

// The caller may change the packet, or hand over another to take its place.
EFI_STATUS Dhcp6::Consult(EFI_DHCP6_STATE state, EFI_DHCP6_EVENT event, PACKET& packet)
{
    if (!config_->Callback)
        return EFI_SUCCESS;
    EFI_DHCP6_PACKET* other = nullptr;
    TRY(config_->Callback(&Protocol, config_->Context, state, event, packet.get(), &other));
    if (other && other != packet.get())
        packet.reset(other);
    return EFI_SUCCESS;
}

} // namespace standin::transport
