#include "network/ip4/address_text.h"

#include "base/format.h"
#include "network/ip4/form_answers.h"

namespace ip4 {

// The text before the separator; `rest` moves behind it.
static WideView TakeUntil(WideView& rest, char16_t separator)
{
    const size_t length = std::min(rest.find(separator), rest.size());
    const WideView taken(rest.data(), length);
    rest.remove_prefix(std::min(length + 1, rest.size()));
    return taken;
}

std::optional<EFI_IPv4_ADDRESS> FormTextToIpv4(WideView text)
{
    EFI_IPv4_ADDRESS address = {};
    for (uint8_t& part : address.Addr) {
        if (text.empty())
            return std::nullopt;
        for (const char16_t digit : TakeUntil(text, u'.')) {
            const unsigned value = part * 10 + (digit - u'0');
            if (digit < u'0' || digit > u'9' || value > UINT8_MAX)
                return std::nullopt;
            part = value;
        }
    }
    return text.empty() ? std::optional(address) : std::nullopt;
}

Result<Array<EFI_IPv4_ADDRESS>> FormTextToIpv4List(WideView text)
{
    Array<EFI_IPv4_ADDRESS> addresses;
    while (!text.empty()) {
        const WideView word = TakeUntil(text, u' ');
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
