// From a frame to those whom its datagram concerns.
#pragma once

#include "network/ip4/datagram.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;

// Whatever is malformed or meant for another host is dropped without a word.
void FrameReceived(IPV4_NIC_SERVICE& service, DATAGRAM frame);

// The last instance that accepts it gets the datagram itself, and any others a copy.
void DistributeToInstances(IPV4_NIC_SERVICE& service, DATAGRAM datagram);

} // namespace ip4
