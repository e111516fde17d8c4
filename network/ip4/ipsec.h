// Letting IPsec, where the firmware has it, see every datagram.
#pragma once

#include "network/ip4/datagram.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;

// What is kept free in each frame while IPsec is active.
constexpr uint32_t kIpsecOverhead = 54;

EFI_STATUS WatchForIpsec();
void StopWatchingForIpsec();

// An error means that the datagram must be dropped.
EFI_STATUS IpsecProcess(IPV4_NIC_SERVICE& service, OUTGOING_DATAGRAM& datagram);

// True when the datagram came through a tunnel, and is now the unchecked one from inside it.
Result<bool> IpsecProcess(IPV4_NIC_SERVICE& service, DATAGRAM& datagram);

} // namespace ip4
