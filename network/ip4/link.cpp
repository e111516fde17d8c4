#include "network/ip4/link.h"

#include "network/ip4/service.h"
#include "network/netlib/deferred_call.h"

namespace ip4 {

Result<Reference<IPV4_LINK>> IPV4_LINK::LinkCreate(IPV4_NIC_SERVICE& service)
{
    PoolPtr<IPV4_LINK> link = TRY(Allocated(PoolNew<IPV4_LINK>(service)));
    return Reference<IPV4_LINK>(*link.release());
}

IPV4_LINK::IPV4_LINK(IPV4_NIC_SERVICE& service) : service_(service)
{
    service.Links.InsertBack(*this);
}

IPV4_LINK::~IPV4_LINK()
{
    service_.Links.Remove(*this);
    for (ARP_WAIT_QUEUE& queue : pendingResolutions_)
        queue.WaitingFrames.FinishAll(EFI_ABORTED);
    while (CancelIdleResolution()) {
    }

    // The completions of the cancelled requests still point here.
    DispatchDeferredCalls();
}

EFI_STATUS IPV4_LINK::LinkAssignAddress(uint32_t address, uint32_t mask)
{
    if (address != 0) {
        auto arp =
            TRY(ServiceChild<EFI_ARP_PROTOCOL>::ForDriver(service_.Controller, gImageHandle));
        const EFI_IPv4_ADDRESS station = Ipv4Address(address);
        const EFI_ARP_CONFIG_DATA config = {kEtherTypeIpv4, sizeof(station), &station};
        TRY(arp->Configure(arp.Get(), &config));
        Arp = std::move(arp);
    }
    Address = address;
    SubnetMask = mask;
    AddressApplied = true;
    return EFI_SUCCESS;
}

EFI_STATUS IPV4_LINK::LinkSend(LINK_SEND_REQUEST& frame, uint32_t nextHop)
{
    if (nextHop == kIpv4Broadcast) {
        frame.DestinationMac = service_.NicMode.BroadcastAddress;
    } else if (Ipv4IsMulticast(nextHop)) {
        frame.DestinationMac = TRY(service_.MulticastMacOf(nextHop));
    } else {
        TRY(Require(static_cast<bool>(Arp), EFI_NO_MAPPING));
        const EFI_IPv4_ADDRESS target = Ipv4Address(nextHop);
        const EFI_STATUS status = Arp->Request(Arp.Get(), &target, nullptr, &frame.DestinationMac);
        if (status == EFI_NOT_READY)
            return AwaitResolution(frame, target);
        TRY(status);
    }
    return service_.Outbound.Transmit(frame);
}

EFI_STATUS IPV4_LINK::AwaitResolution(LINK_SEND_REQUEST& frame, EFI_IPv4_ADDRESS target)
{
    const auto sameTarget = [target](const ARP_WAIT_QUEUE& queue) {
        return queue.TargetAddress == target && !queue.Cancelled;
    };
    if (ARP_WAIT_QUEUE* queue = pendingResolutions_.Find(sameTarget)) {
        queue->WaitingFrames.InsertBack(frame);
        return EFI_SUCCESS;
    }

    PoolPtr<ARP_WAIT_QUEUE> created = TRY(Allocated(PoolNew<ARP_WAIT_QUEUE>()));
    created->Owner = this;
    created->TargetAddress = target;
    created->ResolvedEvent =
        TRY(Event::OnSignal(Deferring<&ARP_WAIT_QUEUE::ArpResolvedDeferred>(*created)));

    // The answer may come before Request returns, so everything is in place first.
    ARP_WAIT_QUEUE& queue = pendingResolutions_.InsertFront(std::move(created));
    queue.WaitingFrames.InsertBack(frame);
    const EFI_STATUS status =
        Arp->Request(Arp.Get(), &queue.TargetAddress, queue.ResolvedEvent.Get(), &queue.TargetMac);
    if (status == EFI_NOT_READY || !IsError(status))
        return EFI_SUCCESS;
    FrameQueue::Remove(frame);
    pendingResolutions_.Remove(queue);
    return status;
}

void IPV4_LINK::FinishResolution(ARP_WAIT_QUEUE& finished)
{
    const PoolPtr<ARP_WAIT_QUEUE> queue = pendingResolutions_.Remove(finished);
    if (queue->WaitingFrames.IsEmpty())
        return;

    const Reference<IPV4_LINK> whileSending(*this);
    const bool resolved = !IsAllZeroBytes(queue->TargetMac.Addr);
    while (LINK_SEND_REQUEST* frame = queue->WaitingFrames.TakeFirst()) {
        frame->DestinationMac = queue->TargetMac;
        const EFI_STATUS status =
            resolved ? service_.Outbound.Transmit(*frame)
                     : ResendThroughGateway(*frame, Ipv4Value(queue->TargetAddress));
        if (IsError(status))
            service_.Outbound.Finish(*frame, resolved ? status : EFI_NO_MAPPING);
    }
}

// A link with the host mask tries a destination directly before it takes the route's gateway.
EFI_STATUS IPV4_LINK::ResendThroughGateway(LINK_SEND_REQUEST& frame, uint32_t unresolved)
{
    TRY(Require(SubnetMask == kHostMask, EFI_NO_MAPPING));
    ROUTING_TABLE* own = frame.Context->OwnRoutes;
    ROUTE_CACHE_RECORD* cached = own ? own->RouteCacheFind(unresolved, Address) : nullptr;
    if (!cached)
        cached = service_.ServiceRouteTable.RouteCacheFind(unresolved, Address);

    const uint32_t gateway = cached && cached->Origin ? cached->Origin->NextHop : 0;
    if (gateway == 0 || gateway == unresolved)
        return EFI_NO_MAPPING;
    cached->NextHop = gateway;
    return LinkSend(frame, gateway);
}

void IPV4_LINK::LinkAbortFrames()
{
    for (ARP_WAIT_QUEUE& queue : pendingResolutions_) {
        for (LINK_SEND_REQUEST& frame : queue.WaitingFrames) {
            if (frame.Context->Aborted) {
                FrameQueue::Remove(frame);
                service_.Outbound.Finish(frame, EFI_ABORTED);
            }
        }
    }
}

bool IPV4_LINK::CancelIdleResolution()
{
    ARP_WAIT_QUEUE* idle = pendingResolutions_.Find([](const ARP_WAIT_QUEUE& queue) {
        return queue.WaitingFrames.IsEmpty() && !queue.Cancelled;
    });
    if (!idle)
        return false;

    // Its completion frees it, perhaps within Cancel.
    idle->Cancelled = true;
    const EFI_IPv4_ADDRESS target = idle->TargetAddress;
    Arp->Cancel(Arp.Get(), &target, idle->ResolvedEvent.Get());
    return true;
}

} // namespace ip4
