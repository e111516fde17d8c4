/*
 * Converts iSCSI names, LUNs, addresses and numbers between text and the values in the records. A
 * name is checked and lowered in a local copy before the field is written. The other parsers
 * report malformed text as an error, except TextToNumber, which returns a bare value. Nothing is
 * kept between calls.
 */
#include "network/iscsi/settings/conversions.h"

#include "base/parse.h"
#include "network/netlib/address.h"

namespace iscsi {
namespace {

using LunGroups = std::array<Be16, 4>;
constexpr size_t kDigitsInGroup = 4;

// Upper case is refused here, so a name must be lowered before this test.
bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || CharIsDecimalDigit(c) || c == '-' || c == '.' || c == ':';
}

bool IsAllHex(NarrowView text)
{
    return std::all_of(text.begin(), text.end(), CharIsHexDigit);
}

bool TakeHexPrefix(NarrowView& text)
{
    const bool found = text.starts_with("0x") || text.starts_with("0X");
    text.remove_prefix(found ? 2 : 0);
    return found;
}

template <typename CHAR>
void StoreCharacters(std::span<CHAR> field, AnyText text)
{
    // One place is held back for the terminator, so the field needs at least one element. A field
    // of 8 takes 7 characters of text, and the rest is filled with zeros.
    const size_t length = text.Length(field.size() - 1);
    for (size_t index = 0; index < field.size(); index++)
        field[index] = index < length ? static_cast<CHAR>(text[index]) : 0;
}

} // namespace

void StoreText(std::span<char> field, AnyText text)
{
    StoreCharacters(field, text);
}

void StoreText(std::span<char16_t> field, AnyText text)
{
    StoreCharacters(field, text);
}

EFI_STATUS CheckIscsiName(std::span<char> name)
{
    // The caller's characters are lowered even when the name is then refused. An empty name passes
    // all_of and fails only at the prefix.
    std::transform(name.begin(), name.end(), name.begin(), CharToLower<char>);
    return Require(std::all_of(name.begin(), name.end(), IsNameCharacter) &&
                       NarrowView(name.data(), name.size()).starts_with("iqn."),
                   EFI_PROTOCOL_ERROR);
}

EFI_STATUS StoreIscsiName(char (&field)[kIscsiNameSize], AnyText name)
{
    // The count stops at kIscsiNameSize, so reaching it means no room for the terminator. Without
    // this test StoreText would cut the name silently, and the shortened name could pass.
    const size_t length = name.Length(kIscsiNameSize);
    TRY(Require(length < kIscsiNameSize, EFI_INVALID_PARAMETER));
    char checked[kIscsiNameSize];
    StoreText(checked, name);
    TRY(CheckIscsiName({checked, length}));
    StoreText(field, checked);
    return EFI_SUCCESS;
}

void MacToText(Bytes mac, uint16_t vlanId, std::span<char> text)
{
    StoreText(text, "");
    size_t used = 0;
    for (const uint8_t byte : mac)
        used += NarrowFormat(text.subspan(used), used == 0 ? "%02x" : ":%02x", byte);
    if (vlanId != 0)
        NarrowFormat(text.subspan(used), "\\%04x", vlanId);
}

void LunToText(const LUN& lun, std::span<char16_t> text)
{
    const auto groups = std::bit_cast<LunGroups>(lun);
    // Trailing zero groups are dropped, but the first group stays: 4186,9,0,0 gives "4186-9",
    // 0,1,0,0 gives "0-1", and all zeros give "0".
    size_t count = groups.size();
    while (count > 1 && groups[count - 1] == 0)
        count--;
    size_t used = 0;
    for (const uint16_t group : std::span(groups).first(count))
        used += WideFormat(text.subspan(used), used == 0 ? "%x" : "-%x", group);
}

Result<LUN> TextToLun(NarrowView text)
{
    LunGroups groups = {};
    // At most three dashes means at most four fields, which keeps `index` inside `groups` below.
    TRY(Require(std::count(text.begin(), text.end(), '-') < std::ssize(groups),
                EFI_INVALID_PARAMETER));
    for (size_t index = 0; !text.empty(); index++) {
        const NarrowView digits = TakeField(text, '-');
        TRY(Require(!digits.empty() && digits.size() <= kDigitsInGroup && IsAllHex(digits),
                    EFI_INVALID_PARAMETER));
        groups[index] = NarrowHexValue64(digits);
    }
    return std::bit_cast<LUN>(groups);
}

NarrowString BinToHexText(Bytes bytes)
{
    NarrowString text("0x");
    for (const uint8_t byte : bytes)
        AppendFormat(text, "%02x", byte);
    return text;
}

Result<Bytes> HexTextToBin(NarrowView text, MutableBytes buffer)
{
    TakeHexPrefix(text);
    // All tests come before the first write, so a refused text leaves `buffer` as it was. "0x1aff"
    // fills two bytes, while the odd "0x1af" is refused.
    TRY(Require(!text.empty() && text.size() % 2 == 0, EFI_INVALID_PARAMETER));
    const size_t size = text.size() / 2;
    TRY(Require(size <= buffer.size(), EFI_BUFFER_TOO_SMALL));
    TRY(Require(IsAllHex(text), EFI_INVALID_PARAMETER));
    for (size_t index = 0; index < size; index++)
        buffer[index] = HexPairValue(text[2 * index], text[2 * index + 1]);
    return Bytes(buffer.first(size));
}

uint64_t TextToNumber(NarrowView text)
{
    return TakeHexPrefix(text) ? NarrowHexValue64(text) : NarrowDecimalValue64(text);
}

Result<uint16_t> TextToPort(NarrowView text)
{
    const PARSED_NUMBER port = NarrowDecimalToNative(text);
    // An empty text would also have End equal to its size, so it needs a test of its own. "3260x"
    // stops early, and "65536" is too large.
    TRY(Require(!text.empty() && port.End == text.size() && port.Value <= UINT16_MAX,
                EFI_INVALID_PARAMETER));
    return static_cast<uint16_t>(port.Value);
}

Result<IP_ADDRESS> TextToIpByMode(NarrowView text, IP_MODE mode)
{
    TRY(Require(mode <= kAutoconfigureIp6, EFI_INVALID_PARAMETER));
    const bool takesIpv4 = mode != kIp6 && mode != kAutoconfigureIp6;
    const bool takesIpv6 = mode != kIp4 && mode != kAutoconfigureIp4;
    IP_ADDRESS address = {};
    const Result<EFI_IPv4_ADDRESS> ipv4 = NarrowStringToIpv4Strict(text);
    // An IPv4 failure is final only where IPv6 is not allowed; otherwise the text is tried again
    // as IPv6.
    if (takesIpv4 && (ipv4 || !takesIpv6))
        address.v4 = TRY(ipv4);
    else
        address.v6 = TRY(NarrowStringToIpv6Strict(text));
    return address;
}

void IpToText(const EFI_IPv4_ADDRESS& address, std::span<char16_t> text)
{
    const auto& [a, b, c, d] = address.Addr;
    WideFormat(text, "%d.%d.%d.%d", a, b, c, d);
}

// The first run of zero groups becomes "::".
void IpToText(const EFI_IPv6_ADDRESS& address, std::span<char16_t> text)
{
    const auto groups = std::bit_cast<std::array<Be16, 8>>(address);
    // For 2001:db8:0:0:0:0:0:1, `gap` is at group 2 and `behind` at group 7, giving "2001:db8::1".
    // Without a zero group both are the end, and the second write adds nothing.
    const auto* gap = std::find(groups.begin(), groups.end(), 0);
    const auto* behind = std::find_if(gap, groups.end(), [](uint16_t group) { return group != 0; });
    size_t used = 0;
    const auto write = [&](const Be16* first, const Be16* end) {
        for (const Be16* group = first; group != end; group++)
            used += WideFormat(text.subspan(used), group == first ? "%x" : ":%x", *group);
    };
    write(groups.begin(), gap);
    used += WideFormat(text.subspan(used), gap == behind ? "" : "::");
    write(behind, groups.end());
    std::transform(text.begin(), text.begin() + used, text.begin(), CharToLower<char16_t>);
}

uint8_t MaskToPrefixLengthBe(EFI_IPv4_ADDRESS mask)
{
    const uint8_t length = MaskToPrefixLength(Ipv4Value(mask));
    return length == kNotAMask ? 0 : length;
}

} // namespace iscsi
