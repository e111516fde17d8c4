// Reading numbers, IP addresses, GUIDs and bytes from the start of a text. Malformed text gives
// EFI_UNSUPPORTED. Each result says where the reading stopped; what follows is the caller's affair.
#pragma once

#include <optional>

#include "base/memory.h"
#include "base/result.h"
#include "base/text.h"

// Blanks and tabs are skipped, and a text without digits is 0. An overflow gives EFI_UNSUPPORTED,
// all ones and the place of the digit that caused it; a text above the length limit gives
// EFI_INVALID_PARAMETER and 0.
struct PARSED_NUMBER {
    EFI_STATUS Status;
    uint64_t Value;
    size_t End;
};

PARSED_NUMBER WideDecimalToNative(WideView text);
PARSED_NUMBER NarrowDecimalToNative(NarrowView text);

// An 'x' is passed over after a leading zero: "0x1F" and "000x1F" are 31, but "x1F" is 0.
PARSED_NUMBER WideHexToNative(WideView text);
PARSED_NUMBER NarrowHexToNative(NarrowView text);

inline uint64_t WideHexValue64(WideView text)
{
    return WideHexToNative(text).Value;
}

inline uint64_t NarrowHexValue64(NarrowView text)
{
    return NarrowHexToNative(text).Value;
}

inline uint64_t NarrowDecimalValue64(NarrowView text)
{
    return NarrowDecimalToNative(text).Value;
}

// Nothing unless the whole text is decimal digits, and their value fits.
std::optional<uint64_t> NarrowWholeDecimal(NarrowView text);

// The same for hexadecimal digits, without any "0x".
std::optional<uint64_t> NarrowWholeHex(NarrowView text);

constexpr uint8_t kNoPrefixLength = 0xFF;

// An address with an optional "/n" behind it.
template <typename ADDRESS>
struct PARSED_ADDRESS {
    ADDRESS Address;
    uint8_t PrefixLength;
    size_t End;
};

Result<PARSED_ADDRESS<EFI_IPv4_ADDRESS>> WideTextToIpv4(WideView text);
Result<PARSED_ADDRESS<EFI_IPv4_ADDRESS>> NarrowTextToIpv4(NarrowView text);
Result<PARSED_ADDRESS<EFI_IPv6_ADDRESS>> WideTextToIpv6(WideView text);
Result<PARSED_ADDRESS<EFI_IPv6_ADDRESS>> NarrowTextToIpv6(NarrowView text);

// The whole text must be the address, though it may carry a "/n"; else EFI_INVALID_PARAMETER.
Result<EFI_IPv4_ADDRESS> WideStringToIpv4Strict(WideView text);
Result<EFI_IPv4_ADDRESS> NarrowStringToIpv4Strict(NarrowView text);
Result<EFI_IPv6_ADDRESS> WideStringToIpv6Strict(WideView text);
Result<EFI_IPv6_ADDRESS> NarrowStringToIpv6Strict(NarrowView text);

constexpr size_t kGuidTextLength = 36;

// Reads "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
Result<EFI_GUID> WideTextToGuid(WideView text);

// Turns the whole text into bytes, two digits each, or writes nothing. An odd length gives
// EFI_INVALID_PARAMETER and a short buffer EFI_BUFFER_TOO_SMALL.
EFI_STATUS WideHexToByteArray(WideView text, MutableBytes buffer);
