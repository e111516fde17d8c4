// The options that HTTP boot sends and reads in DHCPv4 and DHCPv6 messages.
#pragma once

#include "network/httpboot/client_identity.h"
#include "network/httpboot/offers.h"
#include "uefi/dhcp_options.h"

namespace httpboot {

// The option's value. An option that overruns `options` ends the search.
std::optional<Bytes> FindDhcp4Option(Bytes options, uint8_t wanted);
std::optional<Bytes> FindDhcp6Option(Bytes options, uint16_t wanted);

Result<OFFER> ClassifyDhcp4Offer(Bytes message);
Result<OFFER> ClassifyDhcp6Offer(Bytes message);

// Makes the message's maximum message size, if it names one, what an offer's slot can hold.
void LimitDhcp4MessageSize(MutableBytes message);

} // namespace httpboot
