// Getting the default address from the firmware's DHCPv4 driver. A lease is never renewed.
#pragma once

#include "base/dxe/event.h"
#include "network/netlib/service_child.h"
#include "uefi/protocol/dhcp4.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;

class DhcpClient {
public:
    explicit DhcpClient(IPV4_NIC_SERVICE& service) : service_(service) {}

    // Does nothing unless the service is Unstarted. Where the adapter has no DHCPv4 driver yet, it
    // starts when one arrives.
    EFI_STATUS Config2StartDhcp();

    // Ends an exchange that is running.
    void Config2DhcpStop();

    // Also stops waiting for a driver, and forgets any success.
    void Shutdown();

    bool Succeeded() const { return succeeded_; }
    EFI_HANDLE Handle() const { return dhcp_.Handle(); }

private:
    EFI_STATUS WatchForDriver();
    EFI_STATUS BeginExchange();
    void DhcpDone();
    EFI_STATUS LeaseApply(const EFI_DHCP4_MODE_DATA& lease);
    EFI_STATUS LearnDnsServers(const EFI_DHCP4_PACKET* reply);

    IPV4_NIC_SERVICE& service_;
    ServiceChild<EFI_DHCP4_PROTOCOL> dhcp_;
    Event watchEvent_;
    Event doneEvent_;
    bool succeeded_ = false;
};

} // namespace ip4
