// The answers of an adapter's form.
#pragma once

#include "uefi/types.h"

namespace ip4 {

constexpr size_t kShortestAddressText = 7;
constexpr size_t kLongestAddressText = 15;
constexpr size_t kDnsTextSize = 255;

struct IP4_CONFIG2_IFR_NVDATA {
    uint8_t Enabled;
    uint8_t UseDhcp;
    char16_t AddressText[kLongestAddressText + 1];
    char16_t MaskText[kLongestAddressText + 1];
    char16_t GatewayText[kLongestAddressText + 1];
    char16_t DnsText[kDnsTextSize]; // addresses with spaces between them
};
static_assert(sizeof(IP4_CONFIG2_IFR_NVDATA) == 608);

} // namespace ip4
