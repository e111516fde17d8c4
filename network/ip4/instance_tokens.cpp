// An instance's transmit and receive tokens, from their checking to their completion.
#include "network/ip4/output.h"
#include "network/ip4/service.h"
#include "network/netlib/deferred_call.h"

namespace ip4 {
namespace {

uint32_t SecondsFor(uint32_t microseconds)
{
    return DivideRoundingUp(microseconds * kTimerMicrosecond, kTimerSecond);
}

EFI_STATUS CheckSendToken(const EFI_IP4_COMPLETION_TOKEN* token)
{
    TRY(Require(token && token->Event && token->Packet.TxData, EFI_INVALID_PARAMETER));
    const EFI_IP4_TRANSMIT_DATA& data = *token->Packet.TxData;
    TRY(Require(data.TotalDataLength > 0 && data.FragmentCount > 0, EFI_INVALID_PARAMETER));
    TRY(Require(data.TotalDataLength <= kMaxDatagramLength, EFI_BAD_BUFFER_SIZE));
    return Require(FragmentsDescribe(FragmentsOf(data), data.TotalDataLength),
                   EFI_INVALID_PARAMETER);
}

bool IsValidOverride(const EFI_IP4_OVERRIDE_DATA& fields, const IPV4_LINK& link)
{
    const auto isUnicast = [&link](uint32_t address) {
        return Ipv4ClassOf(address) < IPV4_CLASS::D && !link.IsBroadcastAddress(address);
    };
    const uint32_t gateway = Ipv4Value(fields.GatewayAddress);
    return isUnicast(Ipv4Value(fields.SourceAddress)) &&
           (gateway == 0 || (isUnicast(gateway) && link.IsInSubnet(gateway)));
}

Result<OUTGOING_DATAGRAM> DatagramOf(const EFI_IP4_TRANSMIT_DATA& data,
                                     const IPV4_CHILD_INSTANCE& instance)
{
    if (data.OptionsLength > kMaxOptionsLength || (data.OptionsLength > 0 && !data.OptionsBuffer))
        return EFI_INVALID_PARAMETER;
    const Bytes options = BytesAt(data.OptionsBuffer, data.OptionsLength);
    if (!CheckOptions(options, DIRECTION::Outbound) ||
        (data.OverrideData && !IsValidOverride(*data.OverrideData, *instance.OwnLink)))
        return EFI_INVALID_PARAMETER;
    if (HeaderLengthWith(options.size()) + data.TotalDataLength > kMaxDatagramLength)
        return EFI_BAD_BUFFER_SIZE;

    const EFI_IP4_CONFIG_DATA& config = instance.ConfigData;
    const EFI_IP4_OVERRIDE_DATA configured = {
        .SourceAddress = Ipv4Address(instance.OwnLink->Address),
        .Protocol = config.DefaultProtocol,
        .TypeOfService = config.TypeOfService,
        .TimeToLive = config.TimeToLive,
        .DoNotFragment = config.DoNotFragment,
    };
    const EFI_IP4_OVERRIDE_DATA& fields = data.OverrideData ? *data.OverrideData : configured;
    return OUTGOING_DATAGRAM{
        .Header = {.TypeOfService = fields.TypeOfService,
                   .FragmentField = fields.DoNotFragment ? kDontFragment : uint16_t{0},
                   .TimeToLive = fields.TimeToLive,
                   .Protocol = fields.Protocol,
                   .Source = Ipv4Value(fields.SourceAddress),
                   .Destination = Ipv4Value(data.DestinationAddress)},
        .Options = options,
        .Payload = {FragmentsOf(data), 0, data.TotalDataLength},
        .Gateway = Ipv4Value(fields.GatewayAddress),
    };
}

// The first fragment begins with the caller's whole header.
Result<OUTGOING_DATAGRAM> RawDatagramOf(const EFI_IP4_TRANSMIT_DATA& data)
{
    const Bytes first = DataOf(data.FragmentTable[0]);
    const HEADER_FIELDS header = TRY(Require(ReadAt<HEADER_FIELDS>(first), EFI_INVALID_PARAMETER));
    const size_t length = header.Length();
    if (length < sizeof(header) || length > first.size() || !(header.FragmentField & kDontFragment))
        return EFI_INVALID_PARAMETER;
    const Bytes options = first.first(length).subspan(sizeof(header));
    TRY(Require(CheckOptions(options, DIRECTION::Outbound), EFI_INVALID_PARAMETER));
    return OUTGOING_DATAGRAM{
        header, options, {FragmentsOf(data), length, data.TotalDataLength - length}};
}

} // namespace

EFI_STATUS IPV4_CHILD_INSTANCE::Transmit(TOKEN* token)
{
    TRY(CheckUsable());
    TRY(CheckSendToken(token));
    const EFI_IP4_TRANSMIT_DATA& data = *token->Packet.TxData;
    OUTGOING_DATAGRAM datagram =
        TRY(ConfigData.RawData ? RawDatagramOf(data) : DatagramOf(data, *this));

    const auto clashes = [token](const SEND_TOKEN_CONTEXT& pending) {
        return pending.Token->Event == token->Event;
    };
    TRY(Require(!pendingSends_.Find(clashes), EFI_ACCESS_DENIED));

    const size_t options = ConfigData.RawData ? 0 : AlignUp(datagram.Options.size(), kHeaderUnit);
    if ((datagram.Header.FragmentField & kDontFragment) &&
        options + data.TotalDataLength > Service.MaxPacketSize)
        return EFI_BAD_BUFFER_SIZE;

    datagram.Instance = this;
    datagram.Token = token;
    token->Status = EFI_NOT_READY;
    return DatagramSend(Service, std::move(datagram));
}

void IPV4_CHILD_INSTANCE::AwaitSend(SEND_TOKEN_CONTEXT& context, TOKEN& token)
{
    context.Token = &token;
    context.OwnRoutes = &OwnRoutes;
    context.SecondsLeft = SecondsFor(ConfigData.TransmitTimeout);
    SendList::Remove(context);
    pendingSends_.InsertBack(context);
}

EFI_STATUS IPV4_CHILD_INSTANCE::Receive(TOKEN* token)
{
    TRY(Require(token && token->Event, EFI_INVALID_PARAMETER));
    TRY(Require(IsConfigured(), EFI_NOT_STARTED));
    TRY(Require(!pendingReceives_.Find(token->Event), EFI_ACCESS_DENIED));
    TRY(pendingReceives_.Append(token->Event, token));
    if (!arrived_.IsEmpty()) {
        InstanceDeliver();
        DispatchDeferredCalls();
    }
    return EFI_SUCCESS;
}

void IPV4_CHILD_INSTANCE::QueueForInstance(DATAGRAM datagram)
{
    auto record = Service.Inbound.DeliveryRecordCreate(std::move(datagram));
    if (!record)
        return;
    arrived_.InsertBack(std::move(*record)).SecondsLeft = SecondsFor(ConfigData.ReceiveTimeout);
    InstanceDeliver();
}

void IPV4_CHILD_INSTANCE::InstanceDeliver()
{
    while (!arrived_.IsEmpty() && !pendingReceives_.IsEmpty()) {
        PoolPtr<DELIVERY_RECORD> record = arrived_.Remove(*arrived_.First());
        const auto [event, token] = pendingReceives_.Remove(*pendingReceives_.First());
        token->Status = record->Datagram.DeliveryStatus;
        token->Packet.RxData = Service.Inbound.HandOut(std::move(record), ConfigData.RawData);
        gBootServices->SignalEvent(event);
    }
}

EFI_STATUS IPV4_CHILD_INSTANCE::Cancel(TOKEN* token)
{
    TRY(CheckUsable());
    return InstanceCancel(token);
}

// Null stands for every token.
EFI_STATUS IPV4_CHILD_INSTANCE::InstanceCancel(const TOKEN* token)
{
    bool found = false;
    for (SEND_TOKEN_CONTEXT& context : pendingSends_) {
        if (!token || context.Token == token)
            context.Aborted = found = true;
    }
    Service.CancelAbortedFrames();

    for (auto& entry : pendingReceives_) {
        if (token && entry.Value != token)
            continue;
        const auto [event, cancelled] = pendingReceives_.Remove(entry);
        cancelled->Status = EFI_ABORTED;
        cancelled->Packet.RxData = nullptr;
        gBootServices->SignalEvent(event);
        found = true;
    }
    DispatchDeferredCalls();
    return token ? Require(found, EFI_NOT_FOUND) : Require(!HasTokens(), EFI_DEVICE_ERROR);
}

void IPV4_CHILD_INSTANCE::AgeQueuedData()
{
    for (DELIVERY_RECORD& record : arrived_) {
        if (CountDown(record.SecondsLeft))
            arrived_.Remove(record);
    }
    for (SEND_TOKEN_CONTEXT& context : pendingSends_)
        context.Aborted |= CountDown(context.SecondsLeft);
}

} // namespace ip4
