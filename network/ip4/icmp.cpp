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

constexpr EFI_IP4_ICMP_TYPE kSupportedTypes[] = {
    {kEchoReply, 0},    {kUnreachable, 0},  {kUnreachable, 1},      {kUnreachable, 2},
    {kUnreachable, 3},  {kUnreachable, 4},  {kUnreachable, 5},      {kUnreachable, 6},
    {kUnreachable, 7},  {kUnreachable, 8},  {kUnreachable, 9},      {kUnreachable, 10},
    {kUnreachable, 11}, {kUnreachable, 12}, {kSourceQuench, 0},     {kRedirect, 0},
    {kRedirect, 1},     {kRedirect, 2},     {kRedirect, 3},         {kEchoRequest, 0},
    {kTimeExceeded, 0}, {kTimeExceeded, 1}, {kParameterProblem, 0},
};

void EchoAnswer(IPV4_NIC_SERVICE& service, const DATAGRAM& request)
{
    auto reply = PoolArray<uint8_t>::CopyOf(request.Payload());
    if (!reply)
        return;
    ICMP_HEADER& header = *OverlayAt<ICMP_HEADER>(reply.Span());
    header.Type = kEchoReply;
    header.Checksum = 0;
    header.Checksum = InternetChecksum(reply.Span());
    SystemMessageSend(service,
                      {.TimeToLive = kEchoTimeToLive,
                       .Protocol = kProtocolIcmp,
                       .Destination = request.Header().Source},
                      std::move(reply));
}

// Only the gateway in use may name another, and only one on the same subnet.
void IcmpRedirect(IPV4_NIC_SERVICE& service, uint32_t sender, const ICMP_ERROR_MESSAGE& message)
{
    const uint32_t gateway = message.Header.Argument;
    const IPV4_LINK* link = service.FindLinkByAddress(message.Quoted.Source);
    if (!link || !link->IsInSubnet(gateway))
        return;
    for (IPV4_CHILD_INSTANCE& instance : service.Children) {
        ROUTE_CACHE_RECORD* cached =
            instance.OwnRoutes.RouteCacheFind(message.Quoted.Destination, message.Quoted.Source);
        if (instance.Uses(*link) && cached && cached->NextHop == sender)
            cached->NextHop = gateway;
    }
}

void IcmpErrorInput(IPV4_NIC_SERVICE& service, DATAGRAM datagram)
{
    const auto message = ReadAt<ICMP_ERROR_MESSAGE>(datagram.Payload());
    if (!message)
        return;
    if (message->Header.Type == kRedirect)
        return IcmpRedirect(service, datagram.Header().Source, *message);
    datagram.DeliveryStatus = EFI_ICMP_ERROR;
    DistributeToInstances(service, std::move(datagram));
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
    switch (header->Type) {
    case kEchoRequest:
        return EchoAnswer(service, datagram);
    case kEchoReply:
    case kTimestamp:
    case kInformationRequest:
    case kInformationReply:
        return DistributeToInstances(service, std::move(datagram));
    case kUnreachable:
    case kSourceQuench:
    case kRedirect:
    case kTimeExceeded:
    case kParameterProblem:
        return IcmpErrorInput(service, std::move(datagram));
    }
}

std::optional<uint8_t> QuotedProtocol(const DATAGRAM& error)
{
    const auto message = ReadAt<ICMP_ERROR_MESSAGE>(error.Payload());
    return message ? std::optional(message->Quoted.Protocol) : std::nullopt;
}

} // namespace ip4
