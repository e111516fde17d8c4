// One IPv4 address on the adapter, and the resolution of its next hops to hardware addresses.
#pragma once

#include "base/reference.h"
#include "network/ip4/transmitter.h"
#include "network/netlib/service_child.h"
#include "uefi/protocol/arp.h"

namespace ip4 {

// Whether an adapter may be given this address. 0.0.0.0/0 is for those who have yet to get one.
constexpr bool StationAddressAcceptable(uint32_t address, uint32_t mask)
{
    if (mask == 0)
        return address == 0;
    return MaskToPrefixLength(mask) != kNotAMask && Ipv4ClassOf(address) < IPV4_CLASS::D &&
           Ipv4HostAddressValid(address, mask);
}

// It is in its service's Links for as long as anyone refers to it.
struct IPV4_LINK {
    size_t RefCount = 0;
    LINK_NODE Link;
    uint32_t Address = 0;
    uint32_t SubnetMask = 0;
    bool AddressApplied = false; // which may also be 0.0.0.0
    bool PromiscuousWanted = false;
    ServiceChild<EFI_ARP_PROTOCOL> Arp; // none without an address

    static Result<Reference<IPV4_LINK>> LinkCreate(IPV4_NIC_SERVICE& service);
    explicit IPV4_LINK(IPV4_NIC_SERVICE& service);
    ~IPV4_LINK();

    EFI_STATUS LinkAssignAddress(uint32_t address, uint32_t mask);

    bool IsInSubnet(uint32_t address) const
    {
        return Ipv4SameNetwork(address, Address, SubnetMask);
    }

    DeliveryClass LinkAddressClass(uint32_t address) const
    {
        if (address == Address)
            return DeliveryClass::LocalHost;
        const bool broadcast = AddressApplied && address == (Address | ~SubnetMask);
        return broadcast ? DeliveryClass::SubnetBroadcast : DeliveryClass::NotForHost;
    }

    bool IsBroadcastAddress(uint32_t address) const
    {
        return IsBroadcast(LinkAddressClass(address));
    }

    // As Transmitter::Transmit, but the frame may first have to wait for ARP.
    EFI_STATUS LinkSend(LINK_SEND_REQUEST& frame, uint32_t nextHop);

    // Finishes the waiting frames of aborted datagrams.
    void LinkAbortFrames();

    // Cancels one resolution that no frame waits for; false when there is none.
    bool CancelIdleResolution();

private:
    struct ARP_WAIT_QUEUE {
        LINK_NODE Link;
        IPV4_LINK* Owner;
        FrameQueue WaitingFrames;
        Event ResolvedEvent;
        EFI_IPv4_ADDRESS TargetAddress;
        EFI_MAC_ADDRESS TargetMac; // stays zero after a failure
        bool Cancelled;

        void ArpResolvedDeferred() { Owner->FinishResolution(*this); }
    };

    EFI_STATUS AwaitResolution(LINK_SEND_REQUEST& frame, EFI_IPv4_ADDRESS target);
    void FinishResolution(ARP_WAIT_QUEUE& finished);
    EFI_STATUS ResendThroughGateway(LINK_SEND_REQUEST& frame, uint32_t unresolved);

    IPV4_NIC_SERVICE& service_;
    OwningList<&ARP_WAIT_QUEUE::Link> pendingResolutions_;
};

} // namespace ip4
