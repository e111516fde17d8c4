// A node's talk with its neighbours: discovery (RFC 4861), addresses of its own making and the test
// for duplicates (RFC 4862), and the reports that keep switches from holding questions back (RFC
// 2710).
#include "standin/network/ip6/node.h"

namespace standin::ip6 {
namespace {

// No router forwards a packet without lowering this, so such a message comes from the link itself.
constexpr uint8_t kOnLinkHopLimit = 255;

// The first tick may come at once.
constexpr uint32_t kProbeTicks = kTicksPerSecond + 1;
constexpr uint32_t kSeekingTicks = 3 * kTicksPerSecond;

enum OPTION_TYPE : uint8_t { kSourceMac = 1, kTargetMac, kPrefix, kMtu = 5 };

struct [[gnu::packed]] OPTION_HEADER {
    static constexpr size_t kUnit = 8;

    uint8_t Type;
    uint8_t Units = 1;
};

struct [[gnu::packed]] MAC_OPTION {
    OPTION_HEADER Header;
    MAC Mac;
};

struct [[gnu::packed]] MTU_OPTION {
    OPTION_HEADER Header;
    uint16_t Reserved;
    Be32 Mtu;
};

struct [[gnu::packed]] PREFIX_OPTION {
    static constexpr uint8_t kOnLink = 0x80, kAutonomous = 0x40;

    OPTION_HEADER Header;
    uint8_t Length;
    uint8_t Flags;
    Be32 ValidSeconds;
    Be32 PreferredSeconds;
    uint32_t Reserved;
    ADDRESS Prefix;
};

struct [[gnu::packed]] ROUTER_SOLICITATION {
    ICMP_HEADER Icmp = {kRouterSolicitation};
    uint32_t Reserved = 0;
    MAC_OPTION Option;
};

struct [[gnu::packed]] ROUTER_ADVERTISEMENT {
    static constexpr uint8_t kManaged = 0x80;

    ICMP_HEADER Icmp;
    uint8_t HopLimit;
    uint8_t Flags;
    Be16 Seconds;
    Be32 ReachableTime;
    Be32 RetransmitTime;
};

// Solicitations and advertisements of neighbours, and listener reports.
struct [[gnu::packed]] TARGET_MESSAGE {
    static constexpr uint8_t kSolicited = 0x40, kOverride = 0x20;

    ICMP_HEADER Icmp;
    uint8_t Flags;
    uint8_t Reserved[3];
    ADDRESS Target;
};

struct [[gnu::packed]] TARGET_MESSAGE_WITH_MAC {
    TARGET_MESSAGE Message;
    MAC_OPTION Option;
};

// False when an option is cut short or has no length.
bool ForEachOption(Bytes options, FunctionRef<void(uint8_t type, Bytes option)> visit)
{
    ByteReader reader(options);
    while (const auto header = reader.Peek<OPTION_HEADER>()) {
        const std::optional<Bytes> option = reader.ReadBytes(header->Units * OPTION_HEADER::kUnit);
        if (!option || option->empty())
            return false;
        visit(header->Type, *option);
    }
    return reader.AtEnd();
}

// A message whose options are all sound, and the link address among them.
template <typename MESSAGE>
struct PARSED {
    MESSAGE Message;
    Bytes Options;
    std::optional<MAC> Mac;
};

template <typename MESSAGE>
std::optional<PARSED<MESSAGE>> Parse(const DATAGRAM& datagram, OPTION_TYPE macType)
{
    const std::optional<MESSAGE> message = ReadAt<MESSAGE>(datagram.Payload);
    if (!message || datagram.Header.HopLimit != kOnLinkHopLimit)
        return std::nullopt;
    PARSED<MESSAGE> parsed = {*message, datagram.Payload.subspan(sizeof(MESSAGE))};
    const bool isSound = ForEachOption(parsed.Options, [&](uint8_t type, Bytes option) {
        if (type == macType)
            parsed.Mac = ReadAt<MAC>(option, offsetof(MAC_OPTION, Mac));
    });
    return isSound ? std::optional(parsed) : std::nullopt;
}

} // namespace

void Node::Discover(const DATAGRAM& datagram, ICMP_TYPE type)
{
    if (type == kRouterAdvertisement) {
        OnRouterAdvertisement(datagram);
    } else if (type == kNeighborSolicitation) {
        OnNeighborSolicitation(datagram);
    } else if (type == kNeighborAdvertisement) {
        OnNeighborAdvertisement(datagram);
    } else if (type == kListenerQuery) {
        for (const OWN_ADDRESS& address : Addresses.Rows)
            ReportGroupOf(address.Ip);
    }
}

EFI_STATUS Node::Claim(const ADDRESS& ip, uint8_t prefixLength, ORIGIN origin)
{
    if (Addresses.Find(ip))
        return EFI_SUCCESS;
    TRY(Addresses.Add({ip, prefixLength, origin, kProbeTicks}));
    link_.Join(MacOfGroup(SolicitedGroupOf(ip)));
    ReportGroupOf(ip);
    const TARGET_MESSAGE probe = {.Icmp = {kNeighborSolicitation}, .Target = ip};
    SendDiscovery({}, SolicitedGroupOf(ip), BytesOf(probe));
    return EFI_SUCCESS;
}

bool Node::LoseIfProbing(const ADDRESS& ip)
{
    const OWN_ADDRESS* own = Addresses.Find(ip);
    if (!own || own->ProbeTicks == 0)
        return false;
    Addresses.Rows.Remove(own - Addresses.Rows.begin());
    return true;
}

void Node::SeekRouters()
{
    seekingTicks_ = kSeekingTicks;
    SolicitRouter();
}

void Node::SolicitRouter()
{
    if (const std::optional<ADDRESS> source = Addresses.SourceFor(kAllRouters)) {
        const ROUTER_SOLICITATION solicitation = {.Option = {{kSourceMac}, mac_}};
        SendDiscovery(*source, kAllRouters, BytesOf(solicitation));
    }
}

void Node::OnRouterAdvertisement(const DATAGRAM& datagram)
{
    const ADDRESS& router = datagram.Header.Source;
    const auto parsed = Parse<ROUTER_ADVERTISEMENT>(datagram, kSourceMac);
    if (!parsed || !IsIpv6LinkLocal(router))
        return;

    seekingTicks_ = 0;
    mayHaveDhcp_ = parsed->Message.Flags & ROUTER_ADVERTISEMENT::kManaged;
    neighbors_.Learn(router, parsed->Mac);
    Routes.Set({{}, 0, router, ORIGIN::Automatic, parsed->Message.Seconds});
    ForEachOption(parsed->Options, [this](uint8_t type, Bytes option) {
        if (type == kPrefix)
            OnPrefix(option);
        else if (type == kMtu && ReadAt<MTU_OPTION>(option)->Mtu >= kSmallestMtu)
            mtu_ = std::min<size_t>(mtu_, ReadAt<MTU_OPTION>(option)->Mtu);
    });
}

void Node::OnPrefix(Bytes option)
{
    const std::optional<PREFIX_OPTION> said = ReadAt<PREFIX_OPTION>(option);
    if (!said || said->Length == 0 || said->Length > kIpv6Bits || StaysOnLink(said->Prefix))
        return;
    if (said->Flags & PREFIX_OPTION::kOnLink)
        Routes.Set({said->Prefix, said->Length, {}, ORIGIN::Automatic, said->ValidSeconds});
    if (FormsAddresses && (said->Flags & PREFIX_OPTION::kAutonomous) &&
        said->Length == kSubnetBits && said->PreferredSeconds != 0)
        Claim(WithInterfaceId(said->Prefix, mac_), kSubnetBits, ORIGIN::Automatic);
}

void Node::SolicitNeighbor(const ADDRESS& target)
{
    std::optional<ADDRESS> source = Addresses.SourceFor(target);
    if (!source)
        source = Addresses.SourceFor(kAllNodes);
    const TARGET_MESSAGE_WITH_MAC solicitation = {
        {.Icmp = {kNeighborSolicitation}, .Target = target}, {{kSourceMac}, mac_}};
    if (source)
        SendDiscovery(*source, SolicitedGroupOf(target), BytesOf(solicitation));
}

void Node::OnNeighborSolicitation(const DATAGRAM& datagram)
{
    const auto parsed = Parse<TARGET_MESSAGE>(datagram, kSourceMac);
    if (!parsed)
        return;
    const ADDRESS& asker = datagram.Header.Source;
    const ADDRESS& target = parsed->Message.Target;
    const bool isProbe = Ipv6IsAllZero(asker);
    if (isProbe && LoseIfProbing(target))
        return;
    if (Ipv6IsMulticast(target) || !Addresses.Accepts(target))
        return;

    TARGET_MESSAGE_WITH_MAC answer = {
        {.Icmp = {kNeighborAdvertisement}, .Flags = TARGET_MESSAGE::kOverride, .Target = target},
        {{kTargetMac}, mac_}};
    if (!isProbe) {
        neighbors_.Learn(asker, parsed->Mac);
        answer.Message.Flags |= TARGET_MESSAGE::kSolicited;
    }
    SendDiscovery(target, isProbe ? kAllNodes : asker, BytesOf(answer));
}

void Node::OnNeighborAdvertisement(const DATAGRAM& datagram)
{
    const auto parsed = Parse<TARGET_MESSAGE>(datagram, kTargetMac);
    if (parsed && !LoseIfProbing(parsed->Message.Target) &&
        neighbors_.Knows(parsed->Message.Target))
        neighbors_.Learn(parsed->Message.Target, parsed->Mac);
}

// Straight to the neighbour, whatever the routes say.
void Node::SendDiscovery(const ADDRESS& source, const ADDRESS& destination, Bytes message)
{
    const HEADER header = {.PayloadLength = static_cast<uint16_t>(message.size()),
                           .HopLimit = kOnLinkHopLimit,
                           .Source = source,
                           .Destination = destination};
    Array<uint8_t> packet;
    if (!packet.AppendAll(BytesOf(header)) || !packet.AppendAll(message))
        return;
    SealIcmp(header, packet.Span().subspan(sizeof(header)));
    SendOnLink(destination, std::move(packet));
}

void Node::ReportGroupOf(const ADDRESS& ip)
{
    constexpr uint8_t kRouterAlert[] = {kProtocolIcmpv6, 0, 5, 2, 0, 0, 1, 0};
    const ADDRESS group = SolicitedGroupOf(ip);
    const HEADER header = {.NextHeader = kHopByHop,
                           .HopLimit = 1,
                           .Source = Addresses.SourceFor(group).value_or(ADDRESS{}),
                           .Destination = group};
    TARGET_MESSAGE report = {.Icmp = {kListenerReport}, .Target = group};
    SealIcmp(header, MutableBytesOf(report));
    SendPacket(header, kRouterAlert, BytesOf(report));
}

} // namespace standin::ip6
