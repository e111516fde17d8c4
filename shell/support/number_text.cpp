#include "shell/support/number_text.h"

#include <algorithm>

#include "base/parse.h"

namespace shell {
namespace {

WideView WithoutLeading(WideView text, WideView characters)
{
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

// Takes the zeros off the front, and an 'x' that follows them. True when there was such an 'x'.
bool SkipZerosAndHexMark(WideView& text)
{
    const bool hasZero = text.starts_with(u'0');
    text = WithoutLeading(text, u"0");
    const bool marked = hasZero && !text.empty() && CharToLower(text.front()) == u'x';
    text.remove_prefix(marked ? 1 : 0);
    return marked;
}

Result<uint64_t> ValueOf(const PARSED_NUMBER& number)
{
    if (IsError(number.Status))
        return number.Status == EFI_UNSUPPORTED ? EFI_DEVICE_ERROR : number.Status;
    return number.Value;
}

} // namespace

bool TextLooksNumeric(WideView text, NUMBER_SYNTAX syntax)
{
    if (text.starts_with(u'-'))
        text.remove_prefix(1);
    if (text.empty())
        return false;

    const bool hex = SkipZerosAndHexMark(text) || syntax.Hex;
    if (syntax.StopAtSpace)
        text = TakeField(text, u' ');
    return std::all_of(text.begin(), text.end(), [&](char16_t c) {
        return (hex ? CharIsHexDigit(c) : CharIsDecimalDigit(c)) || (syntax.TimeValue && c == u':');
    });
}

Result<uint64_t> HexTextToUint64(WideView text)
{
    WideView digits = WithoutLeading(text, u" \t");
    SkipZerosAndHexMark(digits);
    TRY(Require(!digits.starts_with(u' '), EFI_INVALID_PARAMETER));
    return ValueOf(WideHexToNative(text));
}

Result<uint64_t> DecimalTextToUint64(WideView text)
{
    return ValueOf(WideDecimalToNative(text));
}

Result<uint64_t> ConvertNumberText(WideView text, NUMBER_SYNTAX syntax)
{
    syntax.TimeValue = false;
    syntax.Hex = syntax.Hex || !TextLooksNumeric(text, syntax);
    TRY(Require(TextLooksNumeric(text, syntax), EFI_INVALID_PARAMETER));
    text = WithoutLeading(text, u" ");
    TRY(Require(TextLooksNumeric(text, syntax), EFI_INVALID_PARAMETER));

    WideView digits = text;
    return SkipZerosAndHexMark(digits) || syntax.Hex ? HexTextToUint64(text)
                                                     : DecimalTextToUint64(text);
}

bool TextIsNumber(WideView text, NUMBER_SYNTAX syntax)
{
    return ConvertNumberText(text, syntax).Status() == EFI_SUCCESS;
}

uint64_t NumberFromText(WideView text)
{
    return ConvertNumberText(text, {.StopAtSpace = true}).ValueOr(UINT64_MAX);
}

} // namespace shell
