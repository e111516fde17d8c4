// What an attempt learns from the network, and the device paths that record it.
#pragma once

#include "base/device_path.h"
#include "network/httpboot/url.h"

namespace httpboot {

struct BOOT_INFO {
    bool UsingIpv6 = false;
    EFI_IP_ADDRESS StationIp = {};
    EFI_IP_ADDRESS GatewayIp = {};
    EFI_IPv4_ADDRESS SubnetMask = {};
    EFI_IPv6_ADDRESS ServerIp = {};
    Array<EFI_IP_ADDRESS> DnsServerIp;
    BOOT_URI BootFileUri;
};

// The text of the first URI node; empty when there is none.
NarrowView UriFromDevicePath(DpView path);

// Each of these is `parent`, an IP node and a URI node; null without memory.
DpOwner FreshChildPath(DpView parent, bool usingIpv6);
DpOwner LearnedChildPath(DpView parent, const BOOT_INFO& info);
DpOwner BootOptionPath(DpView parent, bool usingIpv6, const NarrowString& uri);

} // namespace httpboot
