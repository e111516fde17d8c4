#include "base/parse.h"

#include <algorithm>

#include "base/arithmetic.h"

namespace {

using IPV4_RESULT = Result<PARSED_ADDRESS<EFI_IPv4_ADDRESS>>;
using IPV6_RESULT = Result<PARSED_ADDRESS<EFI_IPv6_ADDRESS>>;

constexpr unsigned kDecimal = 10;
constexpr unsigned kHex = 16;

template <typename CHAR>
class Scanner {
public:
    explicit Scanner(std::basic_string_view<CHAR> text) : text_(text) {}

    size_t Position() const { return at_; }

    // Past the end there is a NUL, which nothing accepts.
    char32_t Peek(size_t ahead = 0) const
    {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : 0;
    }

    bool Accept(char wanted)
    {
        const bool found = Peek() == static_cast<char32_t>(wanted);
        at_ += found ? 1 : 0;
        return found;
    }

    bool AtDigit(unsigned radix) const
    {
        return CharIsHexDigit(Peek()) && HexCharToValue(Peek()) < radix;
    }

    PARSED_NUMBER Digits(unsigned radix)
    {
        uint64_t value = 0;
        for (; AtDigit(radix); at_++) {
            const uint8_t digit = HexCharToValue(Peek());
            if (value > (UINT64_MAX - digit) / radix)
                return {EFI_UNSUPPORTED, UINT64_MAX, at_};
            value = value * radix + digit;
        }
        return {EFI_SUCCESS, value, at_};
    }

    // At least one decimal digit, and a value of at most `maximum`.
    Result<uint8_t> SmallDecimal(uint8_t maximum)
    {
        TRY(Require(AtDigit(kDecimal), EFI_UNSUPPORTED));
        const uint64_t value = Digits(kDecimal).Value;
        TRY(Require(value <= maximum, EFI_UNSUPPORTED));
        return static_cast<uint8_t>(value);
    }

private:
    std::basic_string_view<CHAR> text_;
    size_t at_ = 0;
};

template <typename CHAR>
PARSED_NUMBER ParseNumber(std::basic_string_view<CHAR> text, unsigned radix)
{
    if (text.size() > kStringLengthLimit<CHAR>)
        return {EFI_INVALID_PARAMETER, 0, 0};

    Scanner scanner(text);
    while (scanner.Accept(' ') || scanner.Accept('\t')) {
    }
    const bool leadingZero = scanner.Peek() == '0';
    while (scanner.Accept('0')) {
    }
    if (radix == kHex && (scanner.Accept('x') || scanner.Accept('X')) && !leadingZero)
        return {EFI_SUCCESS, 0, 0};
    return scanner.Digits(radix);
}

template <typename CHAR>
IPV4_RESULT ParseIpv4(std::basic_string_view<CHAR> text)
{
    Scanner scanner(text);
    PARSED_ADDRESS<EFI_IPv4_ADDRESS> parsed = {.PrefixLength = kNoPrefixLength};
    for (size_t i = 0; i < sizeof(parsed.Address); i++) {
        TRY(Require(i == 0 || scanner.Accept('.'), EFI_UNSUPPORTED));
        parsed.Address.Addr[i] = TRY(scanner.SmallDecimal(UINT8_MAX));
    }
    if (CharIsDecimalDigit(scanner.Peek(1)) && scanner.Accept('/'))
        parsed.PrefixLength = TRY(scanner.SmallDecimal(32));
    parsed.End = scanner.Position();
    return parsed;
}

// Reads groups with single colons between them, up to a "::" or the end. Gives their number.
template <typename CHAR>
Result<size_t> ParseGroups(Scanner<CHAR>& scanner, std::span<Be16> groups)
{
    constexpr size_t kMaxDigits = 4;
    size_t count = 0;
    for (bool more = scanner.AtDigit(kHex); more;
         more = scanner.Peek(1) != ':' && scanner.Accept(':')) {
        const size_t start = scanner.Position();
        const PARSED_NUMBER group = scanner.Digits(kHex);
        if (group.End == start || group.End - start > kMaxDigits || count == groups.size() ||
            CharToUpper(scanner.Peek()) == 'X')
            return EFI_UNSUPPORTED;
        groups[count++] = static_cast<uint16_t>(group.Value);
    }
    return count;
}

template <typename CHAR>
IPV6_RESULT ParseIpv6(std::basic_string_view<CHAR> text)
{
    constexpr size_t kGroups = 8;
    Scanner scanner(text);
    Be16 groups[kGroups] = {};
    const size_t before = TRY(ParseGroups(scanner, groups));
    if (before < kGroups) {
        TRY(Require(scanner.Accept(':') && scanner.Accept(':'), EFI_UNSUPPORTED));
        // The "::" stands for at least one group.
        const std::span<Be16> tail = std::span(groups).subspan(before + 1);
        const size_t after = TRY(ParseGroups(scanner, tail));
        std::rotate(tail.begin(), tail.begin() + after, tail.end());
    }
    TRY(Require(scanner.Peek() != ':', EFI_UNSUPPORTED));

    PARSED_ADDRESS<EFI_IPv6_ADDRESS> parsed = {LoadUnaligned<EFI_IPv6_ADDRESS>(groups),
                                               kNoPrefixLength};
    if (scanner.Accept('/'))
        parsed.PrefixLength = TRY(scanner.SmallDecimal(128));
    parsed.End = scanner.Position();
    return parsed;
}

template <typename ADDRESS>
Result<ADDRESS> WholeText(const Result<PARSED_ADDRESS<ADDRESS>>& parsed, size_t length)
{
    if (!parsed || parsed->End != length)
        return EFI_INVALID_PARAMETER;
    return parsed->Address;
}

} // namespace

PARSED_NUMBER WideDecimalToNative(WideView text)
{
    return ParseNumber(text, kDecimal);
}

PARSED_NUMBER NarrowDecimalToNative(NarrowView text)
{
    return ParseNumber(text, kDecimal);
}

PARSED_NUMBER WideHexToNative(WideView text)
{
    return ParseNumber(text, kHex);
}

PARSED_NUMBER NarrowHexToNative(NarrowView text)
{
    return ParseNumber(text, kHex);
}

IPV4_RESULT WideTextToIpv4(WideView text)
{
    return ParseIpv4(text);
}

IPV4_RESULT NarrowTextToIpv4(NarrowView text)
{
    return ParseIpv4(text);
}

IPV6_RESULT WideTextToIpv6(WideView text)
{
    return ParseIpv6(text);
}

IPV6_RESULT NarrowTextToIpv6(NarrowView text)
{
    return ParseIpv6(text);
}

Result<EFI_IPv4_ADDRESS> WideStringToIpv4Strict(WideView text)
{
    return WholeText(WideTextToIpv4(text), text.size());
}

Result<EFI_IPv4_ADDRESS> NarrowStringToIpv4Strict(NarrowView text)
{
    return WholeText(NarrowTextToIpv4(text), text.size());
}

Result<EFI_IPv6_ADDRESS> WideStringToIpv6Strict(WideView text)
{
    return WholeText(WideTextToIpv6(text), text.size());
}

Result<EFI_IPv6_ADDRESS> NarrowStringToIpv6Strict(NarrowView text)
{
    return WholeText(NarrowTextToIpv6(text), text.size());
}

Result<EFI_GUID> WideTextToGuid(WideView text)
{
    constexpr size_t kGroupSizes[] = {4, 2, 2, 2, 6};

    EFI_GUID guid = {};
    MutableBytes bytes = MutableBytesOf(guid);
    text = text.substr(0, kGuidTextLength);
    for (const size_t size : kGroupSizes) {
        const WideView digits = TakeField(text, u'-');
        if (digits.size() != 2 * size || IsError(WideHexToByteArray(digits, bytes)))
            return EFI_UNSUPPORTED;
        bytes = bytes.subspan(size);
    }
    guid.Data1 = ReverseBytes32(guid.Data1);
    guid.Data2 = ReverseBytes16(guid.Data2);
    guid.Data3 = ReverseBytes16(guid.Data3);
    return guid;
}

EFI_STATUS WideHexToByteArray(WideView text, MutableBytes buffer)
{
    if (text.size() > kWideStringLengthLimit || text.size() % 2 != 0)
        return EFI_INVALID_PARAMETER;
    if (buffer.size() < text.size() / 2)
        return EFI_BUFFER_TOO_SMALL;
    if (!std::all_of(text.begin(), text.end(), CharIsHexDigit))
        return EFI_UNSUPPORTED;

    for (size_t i = 0; i < text.size() / 2; i++)
        buffer[i] = HexPairValue(text[2 * i], text[2 * i + 1]);
    return EFI_SUCCESS;
}

namespace {

std::optional<uint64_t> WholeNumber(NarrowView text, bool (*isDigit)(char32_t),
                                    PARSED_NUMBER (*parse)(NarrowView))
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    const PARSED_NUMBER number = parse(text);
    return IsError(number.Status) ? std::nullopt : std::optional(number.Value);
}

} // namespace

std::optional<uint64_t> NarrowWholeDecimal(NarrowView text)
{
    return WholeNumber(text, CharIsDecimalDigit, NarrowDecimalToNative);
}

std::optional<uint64_t> NarrowWholeHex(NarrowView text)
{
    return WholeNumber(text, CharIsHexDigit, NarrowHexToNative);
}
