// DHCPv4 offers for tests.
#pragma once

#include <string>

#include "network/httpboot/dhcp_messages.h"
#include "uefi/protocol/dhcp4.h"

namespace httpboot {

inline std::string Option4(char code, const std::string& value)
{
    return std::string{code, static_cast<char>(value.size())} + value;
}

inline std::string HttpOptions4(const std::string& uri)
{
    return Option4(kDhcp4VendorClass, "HTTPClient") + Option4(kDhcp4BootFile, uri);
}

inline std::string Offer4(const std::string& options, bool address = true, NarrowView file = {})
{
    EFI_DHCP4_HEADER header = {.YourAddr = {{address ? uint8_t{10} : uint8_t{0}}}};
    file.copy(header.BootFileName, sizeof(header.BootFileName));
    return std::string(reinterpret_cast<char*>(&header), sizeof(header)) + "\x63\x82\x53\x63" +
           options;
}

} // namespace httpboot
