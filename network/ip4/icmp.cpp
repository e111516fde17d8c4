#include "network/ip4/icmp.h"

#include "network/ip4/input.h"
#include "network/ip4/output.h"
#include "network/ip4/service.h"
#include "network/netlib/checksum.h"

namespace ip4 {
namespace {

enum ICMP_TYPE : uint8_t {
    kEchoReply = 0,
    kUnreachable = 3,
    kSourceQuench = 4,
    kRedirect = 5,
    kEchoRequest = 8,
    kTimeExceeded = 11,
    kParameterProblem = 12,
    kTimestamp = 13,
    kInformationRequest = 15,
    kInformationReply = 16,
};

constexpr uint8_t kEchoTimeToLive = 64;

struct [[gnu::packed]] ICMP_HEADER {
    ICMP_TYPE Type;
    uint8_t Code;
    uint16_t Checksum;
    Be32 Argument; // in a redirect, the better gateway
};
static_assert(sizeof(ICMP_HEADER) == 8);

struct [[gnu::packed]] ICMP_ERROR_MESSAGE {
    ICMP_HEADER Header;
    HEADER_FIELDS Quoted;
};
static_assert(sizeof(ICMP_ERROR_MESSAGE) == 28);

void EchoAnswer(IPV4_NIC_SERVICE& service, DATAGRAM request, const ICMP_HEADER& header)
{
    auto reply = PoolArray<uint8_t>::CopyOf(request.Payload());
    if (!reply)
        return;
    ICMP_HEADER answer = header;
    answer.Type = kEchoReply;
    answer.Checksum = 0;
    ByteWriter(reply.Span()).Write(answer);
    answer.Checksum = InternetChecksum(reply.Span());
    ByteWriter(reply.Span()).Write(answer);
    SystemMessageSend(service,
                      {.TimeToLive = kEchoTimeToLive,
                       .Protocol = kProtocolIcmp,
                       .Destination = request.Header().Source},
                      std::move(reply));
}

// Only the gateway in use may name another, and only one on the same subnet.
void IcmpRedirect(IPV4_NIC_SERVICE& service, DATAGRAM datagram, const ICMP_HEADER& /*header*/)
{
    const auto message = ReadAt<ICMP_ERROR_MESSAGE>(datagram.Payload());
    if (!message)
        return;
    const uint32_t sender = datagram.Header().Source;
    const uint32_t gateway = message->Header.Argument;
    const IPV4_LINK* link = service.FindLinkByAddress(message->Quoted.Source);
    if (!link || !link->IsInSubnet(gateway))
        return;
    for (IPV4_CHILD_INSTANCE& instance : service.Children) {
        ROUTE_CACHE_RECORD* cached =
            instance.OwnRoutes.RouteCacheFind(message->Quoted.Destination, message->Quoted.Source);
        if (instance.Uses(*link) && cached && cached->NextHop == sender)
            cached->NextHop = gateway;
    }
}

// The table answers echo requests and takes redirects itself; the other queries and errors come
// here, already long enough for their class.
void IcmpQueryInput(IPV4_NIC_SERVICE& service, DATAGRAM datagram, const ICMP_HEADER& /*header*/)
{
    DistributeToInstances(service, std::move(datagram));
}

// Only the instances that accept errors see it.
void IcmpErrorInput(IPV4_NIC_SERVICE& service, DATAGRAM datagram, const ICMP_HEADER& /*header*/)
{
    datagram.DeliveryStatus = EFI_ICMP_ERROR;
    DistributeToInstances(service, std::move(datagram));
}

struct ICMP_TYPE_ROW {
    ICMP_TYPE Type;
    uint8_t ListedCodes; // mode data lists the codes below this
    bool IsError;        // then the message quotes the header of the datagram it complains of
    void (*Handle)(IPV4_NIC_SERVICE& service, DATAGRAM datagram, const ICMP_HEADER& header);
};

// Other types are not taken.
constexpr ICMP_TYPE_ROW kIcmpTypes[] = {
    {kEchoReply, 1, false, IcmpQueryInput},
    {kUnreachable, 13, true, IcmpErrorInput},
    {kSourceQuench, 1, true, IcmpErrorInput},
    {kRedirect, 4, true, IcmpRedirect},
    {kEchoRequest, 1, false, EchoAnswer},
    {kTimeExceeded, 2, true, IcmpErrorInput},
    {kParameterProblem, 1, true, IcmpErrorInput},
    {kTimestamp, 0, false, IcmpQueryInput},
    {kInformationRequest, 0, false, IcmpQueryInput},
    {kInformationReply, 0, false, IcmpQueryInput},
};

constexpr size_t kListedCount = [] {
    size_t count = 0;
    for (const ICMP_TYPE_ROW& row : kIcmpTypes)
        count += row.ListedCodes;
    return count;
}();

constexpr auto kSupportedTypes = [] {
    std::array<EFI_IP4_ICMP_TYPE, kListedCount> list = {};
    size_t next = 0;
    for (const ICMP_TYPE_ROW& row : kIcmpTypes) {
        for (uint8_t code = 0; code < row.ListedCodes; code++)
            list[next++] = {row.Type, code};
    }
    return list;
}();

const ICMP_TYPE_ROW* RowOf(uint8_t type)
{
    const auto isIt = [type](const ICMP_TYPE_ROW& row) { return row.Type == type; };
    const ICMP_TYPE_ROW* row = std::find_if(std::begin(kIcmpTypes), std::end(kIcmpTypes), isIt);
    return row != std::end(kIcmpTypes) ? row : nullptr;
}

} // namespace

std::span<const EFI_IP4_ICMP_TYPE> SupportedIcmpTypes()
{
    return kSupportedTypes;
}

void IcmpInput(IPV4_NIC_SERVICE& service, DATAGRAM datagram)
{
    const auto header = ReadAt<ICMP_HEADER>(datagram.Payload());
    if (!header || (header->Checksum != 0 && InternetChecksum(datagram.Payload()) != 0))
        return;
    const ICMP_TYPE_ROW* row = RowOf(header->Type);
    if (!row || (row->IsError && datagram.Payload().size() < sizeof(ICMP_ERROR_MESSAGE)))
        return;
    row->Handle(service, std::move(datagram), *header);
}

std::optional<uint8_t> QuotedProtocol(const DATAGRAM& error)
{
    const auto message = ReadAt<ICMP_ERROR_MESSAGE>(error.Payload());
    return message ? std::optional(message->Quoted.Protocol) : std::nullopt;
}

} // namespace ip4
