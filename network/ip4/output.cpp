#include "network/ip4/output.h"

#include "network/ip4/ipsec.h"
#include "network/ip4/service.h"

namespace ip4 {
namespace {

constinit uint16_t gNextIdentification = 0;

IPV4_LINK* SelectLink(const IPV4_NIC_SERVICE& service, const HEADER_FIELDS& header)
{
    for (IPV4_LINK* link :
         {service.FindLinkByNet(header.Destination), service.FindLinkByAddress(header.Source)}) {
        if (link && link->Address != 0)
            return link;
    }
    IPV4_LINK* chosen = nullptr;
    for (IPV4_LINK& link : service.Links) {
        if (link.AddressApplied && (!chosen || chosen->Address == 0))
            chosen = &link;
    }
    return chosen;
}

bool IsRaw(const OUTGOING_DATAGRAM& datagram)
{
    return datagram.Instance && datagram.Instance->ConfigData.RawData;
}

void CompleteHeader(OUTGOING_DATAGRAM& datagram, const IPV4_LINK& link)
{
    HEADER_FIELDS& header = datagram.Header;
    if (IsRaw(datagram))
        return;
    if (!datagram.Instance && header.Source == 0)
        header.Source = link.Address;
    header.SetLength(HeaderLengthWith(datagram.Options.size()));
    header.TotalLength = header.Length() + datagram.Payload.Size;
    header.Identification = gNextIdentification++;
}

Result<uint32_t> NextHopOf(IPV4_NIC_SERVICE& service, const OUTGOING_DATAGRAM& datagram,
                           const IPV4_LINK& link)
{
    const uint32_t destination = datagram.Header.Destination;
    if (destination == kIpv4Broadcast || link.IsBroadcastAddress(destination))
        return kIpv4Broadcast;
    if (Ipv4IsMulticast(destination))
        return destination;
    if (datagram.Gateway != 0)
        return datagram.Gateway;

    const auto resolve = [&](ROUTING_TABLE& table, bool destinationAsFallback) {
        return table.RouteResolve(destination, datagram.Header.Source, link.SubnetMask,
                                  destinationAsFallback);
    };
    std::optional<uint32_t> nextHop;
    if (datagram.Instance)
        nextHop = resolve(datagram.Instance->OwnRoutes, false);
    return Require(nextHop ? nextHop : resolve(service.ServiceRouteTable, true), EFI_NOT_FOUND);
}

EFI_STATUS CutIntoFrames(IPV4_NIC_SERVICE& service, const OUTGOING_DATAGRAM& datagram,
                         FrameQueue& frames)
{
    const SCATTERED_BYTES& payload = datagram.Payload;
    const size_t room = service.MaxPacketSize - AlignUp(datagram.Options.size(), kHeaderUnit);
    if (payload.Size <= room)
        return service.Outbound.AddFrame(frames, datagram.Header, datagram.Options, payload);
    TRY(Require(!IsRaw(datagram), EFI_BAD_BUFFER_SIZE));

    // The last fragment leaves first, and tells the receiver at once how much is to come.
    const size_t fragmentSize = AlignDown(room, kFragmentUnit);
    HEADER_FIELDS header = datagram.Header;
    for (size_t end = payload.Size; end > 0;) {
        const size_t offset = (end - 1) / fragmentSize * fragmentSize;
        header.FragmentField = offset / kFragmentUnit | (end < payload.Size ? kMoreFragments : 0);
        TRY(service.Outbound.AddFrame(frames, header, datagram.Options,
                                      payload.Part(offset, end - offset)));
        end = offset;
    }
    return EFI_SUCCESS;
}

// A frame keeps its datagram's context alive, but nothing does once the last has been sent.
EFI_STATUS SendFrames(IPV4_NIC_SERVICE& service, FrameQueue& frames, IPV4_LINK& link,
                      uint32_t nextHop)
{
    while (LINK_SEND_REQUEST* frame = frames.TakeFirst()) {
        const EFI_STATUS status = link.LinkSend(*frame, nextHop);
        if (IsError(status)) {
            frame->Context->Aborted = true;
            service.Outbound.Disown(*frame->Context);
            service.Outbound.Finish(*frame, status);
            service.CancelAbortedFrames();
            return status;
        }
    }
    return EFI_SUCCESS;
}

} // namespace

void SeedIdentification(uint16_t first)
{
    gNextIdentification = first;
}

EFI_STATUS DatagramSend(IPV4_NIC_SERVICE& service, OUTGOING_DATAGRAM datagram)
{
    IPV4_CHILD_INSTANCE* instance = datagram.Instance;
    IPV4_LINK* chosen = instance ? &*instance->OwnLink : SelectLink(service, datagram.Header);
    TRY(Require(chosen, EFI_NO_MAPPING));
    const Reference<IPV4_LINK> link(*chosen);

    CompleteHeader(datagram, *link);
    TRY(IpsecProcess(service, datagram));
    const uint32_t nextHop = TRY(NextHopOf(service, datagram, *link));

    FrameQueue frames;
    TRY(CutIntoFrames(service, datagram, frames));
    SEND_TOKEN_CONTEXT* context = TRY(service.Outbound.Combine(frames));
    context->Storage = std::move(datagram.Storage);
    context->Protected = std::move(datagram.Protected);
    if (instance)
        instance->AwaitSend(*context, *datagram.Token);
    return SendFrames(service, frames, *link, nextHop);
}

EFI_STATUS SystemMessageSend(IPV4_NIC_SERVICE& service, const HEADER_FIELDS& header,
                             PoolArray<uint8_t> message, Bytes options)
{
    const EFI_FRAGMENT_DATA table[] = {FragmentOver(message.Span())};
    return DatagramSend(service, {.Header = header,
                                  .Options = options,
                                  .Payload = {table, 0, table[0].FragmentLength},
                                  .Storage = std::move(message)});
}

} // namespace ip4
