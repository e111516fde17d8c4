#include "network/ip4/address_text.h"

#include "base/format.h"
#include "network/ip4/form_answers.h"

namespace ip4 {

std::optional<EFI_IPv4_ADDRESS> FormTextToIpv4(WideView text)
{
    constexpr char16_t kSeparator = u'.';
    EFI_IPv4_ADDRESS address = {};
    size_t at = 0;
    const auto separatorFollows = [&] { return at < text.size() && text[at] == kSeparator; };
    for (size_t index = 0; index < std::size(address.Addr); index++) {
        if (index > 0 && !separatorFollows())
            return std::nullopt;
        at += index > 0;
        unsigned value = 0;
        for (; at < text.size() && CharIsDecimalDigit(text[at]); at++) {
            value = value * 10 + (text[at] - u'0');
            if (value > UINT8_MAX)
                return std::nullopt;
        }
        address.Addr[index] = value;
    }
    at += separatorFollows();
    return at == text.size() ? std::optional(address) : std::nullopt;
}

Result<Array<EFI_IPv4_ADDRESS>> FormTextToIpv4List(WideView text)
{
    Array<EFI_IPv4_ADDRESS> addresses;
    while (!text.empty()) {
        const WideView word = TakeField(text, u' ');
        if (word.empty())
            continue;
        const EFI_IPv4_ADDRESS address = TRY(Require(FormTextToIpv4(word), EFI_INVALID_PARAMETER));
        TRY(Allocated(addresses.Append(address)));
    }
    return addresses;
}

void FormIpv4ListToText(std::span<const EFI_IPv4_ADDRESS> addresses, std::span<char16_t> text)
{
    size_t used = 0;
    text[0] = 0;
    for (const auto& [part] : addresses) {
        char16_t word[kLongestAddressText + 2];
        const size_t length = WideFormat(word, u"%s%d.%d.%d.%d", used > 0 ? u" " : u"", part[0],
                                         part[1], part[2], part[3]);
        if (used + length >= text.size())
            return;
        std::copy_n(word, length + 1, &text[used]);
        used += length;
    }
}

} // namespace ip4
