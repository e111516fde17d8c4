// The store of the form "HTTP Boot Configuration".
#pragma once

#include "uefi/types.h"

namespace httpboot {

constexpr uint8_t kAnswerIp4 = 0;
constexpr uint8_t kAnswerIp6 = 1;

constexpr size_t kShortestDescription = 6;
constexpr size_t kLongestDescription = 75;
constexpr size_t kUriFieldLength = 255;

// A text that fills its field has no NUL.
struct HTTP_BOOT_CONFIG_IFR_NVDATA {
    uint8_t IpVersion;
    uint8_t Padding;
    char16_t Description[kLongestDescription];
    char16_t Uri[kUriFieldLength];
};
static_assert(sizeof(HTTP_BOOT_CONFIG_IFR_NVDATA) == 662);

} // namespace httpboot
