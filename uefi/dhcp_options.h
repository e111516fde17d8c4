// The option codes of DHCPv4 (RFC 2132, RFC 4578) and DHCPv6 (RFC 8415, RFC 5970) that the
// firmware reads or sends.
#pragma once

#include "uefi/types.h"

enum DHCP4_OPTION : uint8_t {
    kDhcp4Pad = 0,
    kDhcp4SubnetMask = 1,
    kDhcp4TimeOffset = 2,
    kDhcp4Routers = 3,
    kDhcp4TimeServers = 4,
    kDhcp4Ien116NameServers = 5,
    kDhcp4NameServers = 6,
    kDhcp4HostName = 12,
    kDhcp4BootFileSize = 13,
    kDhcp4DomainName = 15,
    kDhcp4RootPath = 17,
    kDhcp4ExtensionsPath = 18,
    kDhcp4MaxReassemblySize = 22,
    kDhcp4DefaultTimeToLive = 23,
    kDhcp4BroadcastAddress = 28,
    kDhcp4NisDomain = 40,
    kDhcp4NisServers = 41,
    kDhcp4NtpServers = 42,
    kDhcp4VendorSpecific = 43,
    kDhcp4RequestedAddress = 50,
    kDhcp4LeaseTime = 51,
    kDhcp4Overload = 52,
    kDhcp4MessageType = 53,
    kDhcp4ServerId = 54,
    kDhcp4ParameterRequest = 55,
    kDhcp4MaxMessageSize = 57,
    kDhcp4RenewalTime = 58,
    kDhcp4RebindingTime = 59,
    kDhcp4VendorClass = 60,
    kDhcp4BootFile = 67,
    kDhcp4Architecture = 93,
    kDhcp4Interface = 94,
    kDhcp4MachineId = 97,
    kDhcp4End = 255,
};

enum DHCP6_OPTION : uint16_t {
    kDhcp6ClientId = 1,
    kDhcp6ServerId = 2,
    kDhcp6IaNa = 3,
    kDhcp6IaAddress = 5,
    kDhcp6OptionRequest = 6,
    kDhcp6ElapsedTime = 8,
    kDhcp6StatusCode = 13,
    kDhcp6VendorClass = 16,
    kDhcp6NameServers = 23,
    kDhcp6BootFileUrl = 59,
    kDhcp6BootFileParameters = 60,
    kDhcp6Architecture = 61,
    kDhcp6Interface = 62,
};
