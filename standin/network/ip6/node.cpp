#include "standin/network/ip6/node.h"

namespace standin::ip6 {

struct [[gnu::packed]] OPTIONS_HEADER {
    static constexpr size_t kUnit = 8;

    uint8_t NextHeader;
    uint8_t FurtherUnits;
};

EFI_STATUS Node::Start(const MAC& mac, size_t mtu, uint32_t firstFragmentId)
{
    TRY(Require(mtu >= kSmallestMtu, EFI_UNSUPPORTED));
    mac_ = mac;
    mtu_ = mtu;
    fragmentId_ = firstFragmentId;
    link_.Join(MacOfGroup(kAllNodes));
    TRY(Claim(WithInterfaceId(kLinkLocalPrefix, mac), kSubnetBits, ORIGIN::LinkLocal));
    SeekRouters();
    return EFI_SUCCESS;
}

EFI_STATUS Node::Send(HEADER header, Bytes payload)
{
    if (payload.size() <= LargestPayload())
        return SendPacket(header, {}, payload);
    TRY(Require(payload.size() <= UINT16_MAX, EFI_BAD_BUFFER_SIZE));

    const size_t step =
        AlignDown(LargestPayload() - sizeof(FRAGMENT_HEADER), FRAGMENT_HEADER::kUnit);
    FRAGMENT_HEADER fragment = {.NextHeader = std::exchange(header.NextHeader, kFragment),
                                .Id = ++fragmentId_};
    for (size_t offset = 0; offset < payload.size(); offset += step) {
        const Bytes rest = payload.subspan(offset);
        fragment.OffsetAndMore = offset | (rest.size() > step ? FRAGMENT_HEADER::kMore : 0);
        TRY(SendPacket(header, BytesOf(fragment), rest.first(std::min(rest.size(), step))));
    }
    return EFI_SUCCESS;
}

EFI_STATUS Node::SendPacket(HEADER header, Bytes extension, Bytes payload)
{
    header.PayloadLength = extension.size() + payload.size();
    Array<uint8_t> packet;
    TRY(Allocated(packet.Reserve(sizeof(header) + header.PayloadLength) &&
                  packet.AppendAll(BytesOf(header)) && packet.AppendAll(extension) &&
                  packet.AppendAll(payload)));
    return SendOnLink(Routes.NextHop(header.Destination), std::move(packet));
}

EFI_STATUS Node::SendOnLink(const ADDRESS& nextHop, Array<uint8_t> packet)
{
    if (Ipv6IsMulticast(nextHop))
        return link_.Send(MacOfGroup(nextHop), packet.Span());
    return neighbors_.Send(nextHop, std::move(packet),
                           [this](const ADDRESS& target) { SolicitNeighbor(target); });
}

std::optional<DATAGRAM> Node::Receive(Bytes packet)
{
    const std::optional<HEADER> header = ReadAt<HEADER>(packet);
    if (!header || header->VersionClassAndFlow >> kVersionShift != kVersion ||
        Ipv6IsMulticast(header->Source) || !Addresses.Accepts(header->Destination))
        return std::nullopt;
    const std::optional<Bytes> payload = Slice(packet, sizeof(HEADER), header->PayloadLength);
    if (!payload)
        return std::nullopt;

    DATAGRAM datagram = {*header, *payload};
    if (!RemoveExtensions(datagram))
        return std::nullopt;
    if (datagram.Header.NextHeader == kProtocolIcmpv6 && AnswerIcmp(datagram))
        return std::nullopt;
    return datagram;
}

// False for a packet that is cut short, or only a part of a datagram.
bool Node::RemoveExtensions(DATAGRAM& datagram)
{
    uint8_t& next = datagram.Header.NextHeader;
    ByteReader reader(datagram.Payload);
    while (next == kHopByHop || next == kDestinationOptions) {
        const auto options = reader.Peek<OPTIONS_HEADER>();
        if (!options || !reader.Skip((options->FurtherUnits + 1) * OPTIONS_HEADER::kUnit))
            return false;
        next = options->NextHeader;
    }

    std::optional<Bytes> payload = reader.Rest();
    if (next == kFragment) {
        const auto fragment = reader.Read<FRAGMENT_HEADER>();
        if (!fragment)
            return false;
        next = fragment->NextHeader;
        payload = reassembly_.Add(datagram.Header, *fragment, reader.Rest());
    }
    datagram.Payload = payload.value_or(Bytes());
    datagram.Header.PayloadLength = datagram.Payload.size();
    return !datagram.Payload.empty();
}

// False for a sound message that is for the protocols above.
bool Node::AnswerIcmp(const DATAGRAM& datagram)
{
    const std::optional<ICMP_HEADER> icmp = ReadAt<ICMP_HEADER>(datagram.Payload);
    if (!icmp || IcmpChecksum(datagram.Header, datagram.Payload) != 0)
        return true;
    if (icmp->Type < kEchoRequest || icmp->Type == kEchoReply)
        return false;

    if (icmp->Type == kEchoRequest)
        AnswerEcho(datagram);
    else if (icmp->Code == 0)
        Discover(datagram, static_cast<ICMP_TYPE>(icmp->Type));
    return true;
}

void Node::AnswerEcho(const DATAGRAM& request)
{
    const HEADER& asked = request.Header;
    const std::optional<ADDRESS> source =
        Ipv6IsMulticast(asked.Destination) ? Addresses.SourceFor(asked.Source) : asked.Destination;
    const auto reply = PoolArray<uint8_t>::CopyOf(request.Payload);
    if (!source || !reply || !Ipv6UnicastValid(asked.Source))
        return;
    const HEADER header = {.Source = *source, .Destination = asked.Source};
    WriteAt(reply.Span(), 0, ICMP_HEADER{kEchoReply});
    SealIcmp(header, reply.Span());
    Send(header, reply.Span());
}

void Node::Tick()
{
    for (OWN_ADDRESS& address : Addresses.Rows)
        address.ProbeTicks -= address.ProbeTicks > 0 ? 1 : 0;
    if (seekingTicks_ > 0 && --seekingTicks_ > 0 && seekingTicks_ % kTicksPerSecond == 0)
        SolicitRouter();
    if (++ticks_ % kTicksPerSecond == 0)
        Routes.PassSecond();
    neighbors_.Tick([this](const ADDRESS& target) { SolicitNeighbor(target); });
    reassembly_.Tick();
}

} // namespace standin::ip6
