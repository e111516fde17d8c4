// The options that HTTP boot sends and reads in DHCPv4 and DHCPv6 messages.
#pragma once

#include "network/httpboot/client_identity.h"
#include "network/httpboot/offers.h"

namespace httpboot {

// The option's value. An option that overruns `options` ends the search.
std::optional<Bytes> FindDhcp4Option(Bytes options, uint8_t wanted);
std::optional<Bytes> FindDhcp6Option(Bytes options, uint16_t wanted);

Result<OFFER> ClassifyDhcp4Offer(Bytes message);
Result<OFFER> ClassifyDhcp6Offer(Bytes message);

// Makes the message's maximum message size, if it names one, what an offer's slot can hold.
void LimitDhcp4MessageSize(MutableBytes message);

// An option as on the wire, where code and length are both a NUMBER.
template <typename NUMBER, uint8_t kCode, typename VALUE>
struct [[gnu::packed]] DHCP_OPTION {
    NUMBER Code = kCode;
    NUMBER Length = sizeof(VALUE);
    VALUE Value;
};

// The list of pointers in which a DHCP protocol takes options.
template <typename OPTION>
auto OptionList(const auto&... options)
{
    return std::array{reinterpret_cast<const OPTION*>(&options)...};
}

enum DHCP4_OPTION_CODE : uint8_t {
    kDhcp4Pad = 0,
    kDhcp4NameServers = 6,
    kDhcp4Overload = 52,
    kDhcp4ParameterRequest = 55,
    kDhcp4MaxMessageSize = 57,
    kDhcp4VendorClass = 60,
    kDhcp4BootFile = 67,
    kDhcp4Architecture = 93,
    kDhcp4Interface = 94,
    kDhcp4MachineId = 97,
    kDhcp4End = 255,
};

enum DHCP6_OPTION_CODE : uint8_t {
    kDhcp6IaNa = 3,
    kDhcp6OptionRequest = 6,
    kDhcp6StatusCode = 13,
    kDhcp6VendorClass = 16,
    kDhcp6NameServers = 23,
    kDhcp6BootFileUrl = 59,
    kDhcp6BootFileParameters = 60,
    kDhcp6Architecture = 61,
    kDhcp6Interface = 62,
};

} // namespace httpboot
