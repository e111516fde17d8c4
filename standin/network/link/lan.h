// One network on a port, the untagged one or a VLAN, with its managed-network and ARP services.
#pragma once

#include "base/driver/child_handle.h"
#include "base/dxe/device_path.h"
#include "standin/network/link/arp.h"
#include "standin/network/link/managed_network.h"

namespace standin::network {

class Port;

class Lan {
public:
    Lan(Port& port, uint16_t vlanId) : Wire(port), vlanId_(vlanId) {}

    // VLAN 0 is served on the adapter's own handle, any other on a child of it.
    EFI_STATUS Install(EFI_HANDLE adapter);

    // Must succeed before the network is destructed.
    EFI_STATUS Withdraw();

    uint16_t VlanId() const { return vlanId_; }
    EFI_HANDLE Child() const { return child_.Handle(); }

    EFI_STATUS Send(const ETHERNET_HEADER& header, std::span<const EFI_FRAGMENT_DATA> fragments,
                    size_t skip = 0);
    void Deliver(FramePtr frame);
    void Tick();
    bool WantsBackgroundPolling();

    LINK_NODE Link = {};
    Port& Wire;
    uint8_t Priority = 0;
    ArpCache Neighbours;

private:
    EFI_STATUS InstallChild(EFI_HANDLE adapter);
    void DeliverArp(Bytes payload);

    uint16_t vlanId_;
    DpOwner path_;
    ChildHandle child_;
    Service<ManagedNetwork, Lan> managed_;
    Service<Arp, Lan> arp_;
};

} // namespace standin::network
