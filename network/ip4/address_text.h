// Addresses as the form shows them, and as a person types them there.
#pragma once

#include "base/array.h"
#include "base/text.h"

namespace ip4 {

// Four decimal parts. An empty one is 0, and a dot may follow the last.
std::optional<EFI_IPv4_ADDRESS> FormTextToIpv4(WideView text);

// Addresses with spaces between them; EFI_INVALID_PARAMETER for any other word.
Result<Array<EFI_IPv4_ADDRESS>> FormTextToIpv4List(WideView text);

// As many whole addresses as fit, and a NUL.
void FormIpv4ListToText(std::span<const EFI_IPv4_ADDRESS> addresses, std::span<char16_t> text);

inline void FormIpv4ToText(EFI_IPv4_ADDRESS address, std::span<char16_t> text)
{
    FormIpv4ListToText({&address, 1}, text);
}

} // namespace ip4
