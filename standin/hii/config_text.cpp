#include "standin/hii/config_text.h"

#include "base/format.h"
#include "base/hii/config_strings.h"
#include "base/parse.h"

namespace standin::hii {
namespace {

struct ELEMENT {
    size_t Offset;
    size_t Width;
    WideView Digits;
};

bool IsHexNumber(WideView text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), CharIsHexDigit);
}

std::optional<ELEMENT> TakeElement(ConfigReader& reader)
{
    ConfigReader ahead = reader;
    const std::optional<size_t> offset = ahead.TakeNumber(u"OFFSET");
    const std::optional<size_t> width = ahead.TakeNumber(u"WIDTH");
    const std::optional<WideView> digits = ahead.Take(u"VALUE");
    if (!offset || !width || !digits || !CheckedAdd(*offset, *width))
        return std::nullopt;
    reader = ahead;
    return ELEMENT{*offset, *width, *digits};
}

} // namespace

std::optional<WideView> ConfigReader::Take(WideView name)
{
    WideView value = rest_.substr(rest_.starts_with(u'&') ? 1 : 0);
    if (!value.starts_with(name) || !value.substr(name.size()).starts_with(u'='))
        return std::nullopt;
    rest_ = value.substr(name.size() + 1);
    value = rest_.substr(0, rest_.find(u'&'));
    rest_.remove_prefix(value.size());
    return value;
}

std::optional<size_t> ConfigReader::TakeNumber(WideView name)
{
    const std::optional<WideView> digits = Take(name);
    if (!digits || !IsHexNumber(*digits))
        return std::nullopt;
    const PARSED_NUMBER number = WideHexToNative(*digits);
    return IsError(number.Status) ? std::nullopt : std::optional(number.Value);
}

void AppendValue(WideString& text, Bytes value)
{
    constexpr char16_t kDigits[] = u"0123456789abcdef";
    if (!text.Append(u'0', 2 * value.size()))
        return;
    char16_t* digit = text.end();
    for (const uint8_t byte : value) {
        *--digit = kDigits[byte % 16];
        *--digit = kDigits[byte / 16];
    }
}

bool IsValueOfWidth(WideView digits, size_t width)
{
    const size_t zeros = std::min(digits.find_first_not_of(u'0'), digits.size());
    return IsHexNumber(digits) && DivideRoundingUp(digits.size() - zeros, 2) <= width;
}

void DecodeValue(WideView digits, MutableBytes value)
{
    size_t left = digits.size();
    auto take = [&] { return left > 0 ? HexCharToValue(digits[--left]) : 0; };
    for (uint8_t& byte : value) {
        byte = take();
        byte |= take() << 4;
    }
}

void AppendRange(WideString& text, size_t offset, size_t width)
{
    const size_t start = text.Length();
    AppendFormat(text, u"OFFSET=%04lx&WIDTH=%04lx", offset, width);
    LowercaseConfigValues({text.begin() + std::min(start, text.Length()), text.end()});
}

Result<size_t> ApplyElements(ConfigReader& reader, MutableBytes block)
{
    ConfigReader again = reader;
    size_t needed = 0;
    while (!reader.AtEnd()) {
        ConfigReader ahead = reader;
        const std::optional<ELEMENT> element = TakeElement(ahead);
        if (!element || !IsValueOfWidth(element->Digits, element->Width))
            return EFI_INVALID_PARAMETER;
        needed = std::max(needed, element->Offset + element->Width);
        reader = ahead;
    }
    if (needed <= block.size()) {
        while (const std::optional<ELEMENT> element = TakeElement(again))
            DecodeValue(element->Digits, block.subspan(element->Offset, element->Width));
    }
    return needed;
}

} // namespace standin::hii
