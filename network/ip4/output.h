// From a datagram to frames: its link, its next hop and its fragments.
#pragma once

#include "network/ip4/datagram.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;

// Where the identifications of the datagrams that follow begin.
void SeedIdentification(uint16_t first);

// After a failure the token is not signalled.
EFI_STATUS DatagramSend(IPV4_NIC_SERVICE& service, OUTGOING_DATAGRAM datagram);

// A message of the driver's own, from whichever of the adapter's addresses suits the destination.
EFI_STATUS SystemMessageSend(IPV4_NIC_SERVICE& service, const HEADER_FIELDS& header,
                             PoolArray<uint8_t> message, Bytes options = {});

} // namespace ip4
