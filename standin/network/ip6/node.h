// An IPv6 host on one link, apart from any firmware service: packets and ticks go in, and packets
// and datagrams come out. node.cpp has the datagrams, discovery.cpp the talk with the neighbours.
#pragma once

#include "standin/network/ip6/neighbors.h"
#include "standin/network/ip6/reassembly.h"
#include "standin/network/ip6/tables.h"

namespace standin::ip6 {

class Node {
public:
    explicit Node(Link& link) : link_(link), neighbors_(link) {}

    AddressTable Addresses;
    RouteTable Routes;
    bool FormsAddresses = true; // from the prefixes that routers advertise

    // Takes the link-local address and looks for routers.
    EFI_STATUS Start(const MAC& mac, size_t mtu, uint32_t firstFragmentId);

    // Begins to test the address, and drops it if it proves to be another's.
    EFI_STATUS Claim(const ADDRESS& ip, uint8_t prefixLength, ORIGIN origin);

    void SeekRouters();
    bool IsSeekingRouters() const { return seekingTicks_ > 0; }

    // Unless a router has said that there is none.
    bool MayHaveDhcp() const { return mayHaveDhcp_; }

    size_t LargestPayload() const { return mtu_ - sizeof(HEADER); }

    // In fragments if need be.
    EFI_STATUS Send(HEADER header, Bytes payload);

    // What is left for the protocols above. Its payload lies in `packet` unless it came in
    // fragments, and then lasts until the next call.
    std::optional<DATAGRAM> Receive(Bytes packet);

    void Tick();

private:
    EFI_STATUS SendPacket(HEADER header, Bytes extension, Bytes payload);
    EFI_STATUS SendOnLink(const ADDRESS& nextHop, Array<uint8_t> packet);
    bool RemoveExtensions(DATAGRAM& datagram);
    bool AnswerIcmp(const DATAGRAM& datagram);
    void AnswerEcho(const DATAGRAM& request);

    void Discover(const DATAGRAM& datagram, ICMP_TYPE type);
    void OnRouterAdvertisement(const DATAGRAM& datagram);
    void OnPrefix(Bytes option);
    void OnNeighborSolicitation(const DATAGRAM& datagram);
    void OnNeighborAdvertisement(const DATAGRAM& datagram);
    bool LoseIfProbing(const ADDRESS& ip);
    void SolicitRouter();
    void SolicitNeighbor(const ADDRESS& target);
    void SendDiscovery(const ADDRESS& source, const ADDRESS& destination, Bytes message);
    void ReportGroupOf(const ADDRESS& ip);

    Link& link_;
    MAC mac_ = {};
    size_t mtu_ = kSmallestMtu;
    Neighbors neighbors_;
    Reassembly reassembly_;
    uint32_t fragmentId_ = 0;
    uint32_t ticks_ = 0;
    uint32_t seekingTicks_ = 0;
    bool mayHaveDhcp_ = true;
};

} // namespace standin::ip6
