// ICMP (RFC 792): echoes and redirects are the driver's affair, the rest is for the instances.
#pragma once

#include "network/ip4/datagram.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;

// What an instance's mode data lists.
std::span<const EFI_IP4_ICMP_TYPE> SupportedIcmpTypes();

void IcmpInput(IPV4_NIC_SERVICE& service, DATAGRAM datagram);

// The protocol of the datagram that an error message complains of.
std::optional<uint8_t> QuotedProtocol(const DATAGRAM& error);

} // namespace ip4
