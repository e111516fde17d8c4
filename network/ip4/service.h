// All that the driver keeps for one adapter, and the service binding that makes its children.
#pragma once

#include "network/ip4/config2.h"
#include "network/ip4/config_form.h"
#include "network/ip4/igmp.h"
#include "network/ip4/instance.h"
#include "network/ip4/reassembly.h"
#include "network/ip4/receiver.h"

namespace ip4 {

// One tick of a timer that stands still at 0. True when it has just run out.
constexpr bool CountDown(uint32_t& seconds)
{
    return seconds > 0 && --seconds == 0;
}

// Started means that DHCP is running, and Configured that the default link has its address.
enum class ServiceState { Unstarted, Started, Configured };

// Everything here is used at TPL_CALLBACK. Any call of the managed network or of ARP may dispatch
// deferred calls, and so run the driver's users, who may call it again.
struct IPV4_NIC_SERVICE {
    Signed<::Signature("IP4S")> Signature;
    LINK_NODE Link;
    const EFI_HANDLE Controller;
    ServiceState State = ServiceState::Unstarted;

    ServiceChild<EFI_MANAGED_NETWORK_PROTOCOL> Mnp;
    EFI_MANAGED_NETWORK_CONFIG_DATA MnpConfig = {
        .ProtocolTypeFilter = kEtherTypeIpv4,
        .EnableUnicastReceive = true,
        .EnableMulticastReceive = true,
        .EnableBroadcastReceive = true,
        .FlushQueuesOnReset = true,
    };
    EFI_SIMPLE_NETWORK_MODE NicMode = {};
    WideString MacText;

    // What fits in a frame behind a header without options. IPsec lowers the first.
    uint32_t MaxPacketSize = 0;
    uint32_t SavedMaxPacketSize = 0;

    List<&IPV4_CHILD_INSTANCE::Link> Children;
    List<&IPV4_LINK::Link> Links;
    Reference<IPV4_LINK> DefaultLink; // first in Links; Config2 decides its address
    ROUTING_TABLE ServiceRouteTable;

    Transmitter Outbound{*this};
    Deliveries Inbound;
    Reassembly Fragments;
    GroupMemberships Memberships{*this};
    IPV4_CONFIG2_STATE Config2{*this};

    explicit IPV4_NIC_SERVICE(EFI_HANDLE controller) : Controller(controller) {}
    ~IPV4_NIC_SERVICE();

    // After a failure, destroying the record leaves the controller as it was.
    EFI_STATUS Start(uint16_t interfaceNumber);

    // Takes its protocols and its form away, or nothing when one of them is in use.
    EFI_STATUS Withdraw();

    EFI_STATUS Ip4ChildCreate(EFI_HANDLE* child);
    EFI_STATUS Ip4ChildDestroy(EFI_HANDLE child);

    // Among the links that have an address; null when there is none.
    IPV4_LINK* FindLinkByAddress(uint32_t address) const;
    IPV4_LINK* FindLinkByNet(uint32_t address) const;

    // The link with this address and mask, which is made if need be.
    Result<Reference<IPV4_LINK>> LinkWith(uint32_t address, uint32_t mask);

    // These two replace the default link and the service's routes, or change nothing. Instances
    // that use the default address move along, and those that named the old address keep it.
    EFI_STATUS DefaultAddressApply(uint32_t address, uint32_t mask);
    EFI_STATUS DefaultAddressClear();

    // From the service's table, and from every cache.
    void RouteDelete(const ROUTE_RECORD& route);

    // Cancels the frames of every datagram that is marked Aborted.
    void CancelAbortedFrames();

    Result<EFI_MAC_ADDRESS> MulticastMacOf(uint32_t group) const;
    void MnpPromiscuousUpdate();

private:
    EFI_STATUS OpenNetwork();
    EFI_STATUS StartTimers();
    void ReplaceDefaultLink(Reference<IPV4_LINK> link);
    void ServiceSecondTick();
    void MediaWatchTick();

    EFI_SERVICE_BINDING_PROTOCOL serviceBinding_ = {
        Forward<&IPV4_NIC_SERVICE::serviceBinding_, &IPV4_NIC_SERVICE::Ip4ChildCreate>,
        Forward<&IPV4_NIC_SERVICE::serviceBinding_, &IPV4_NIC_SERVICE::Ip4ChildDestroy>,
    };
    Receiver receiver_{*this};
    ConfigForm form_{*this};
    Event secondTimer_;
    Event mediaTimer_;
    bool mediaPresent_ = true;
};

} // namespace ip4
