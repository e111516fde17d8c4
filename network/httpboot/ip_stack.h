// What an attempt needs of an IP version: a DHCP exchange, and the settings that follow from it.
#pragma once

#include "network/httpboot/boot_callback.h"
#include "network/httpboot/boot_info.h"
#include "network/httpboot/offers.h"

namespace httpboot {

// What the DHCP protocol's callback works on.
struct DHCP_EXCHANGE {
    const BootCallback& Callback;
    bool HaveUri;
    OfferList Offers;
};

class IpStack {
public:
    virtual bool IsIpv6() const = 0;

    // Before an attempt announces itself.
    virtual EFI_STATUS PrepareAttempt() { return EFI_SUCCESS; }

    // Gets a lease, which lasts until StopDhcp. After a failure that must be called as well.
    virtual EFI_STATUS RunDhcpForBoot(DHCP_EXCHANGE& exchange, BOOT_INFO& info) = 0;
    virtual void StopDhcp() = 0;

    // Makes the server of the boot URI reachable. `nameServers` are the offer's, or empty.
    virtual EFI_STATUS ResolveBootInfo(Bytes nameServers, BOOT_INFO& info) = 0;

protected:
    ~IpStack() = default;
};

} // namespace httpboot
