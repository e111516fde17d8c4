// Characters and NUL-terminated texts, wide (UCS-2) and narrow (ASCII): measuring, comparing,
// searching and copying within bounds. Each pair of twins is one template.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "uefi/types.h"

using WideView = std::u16string_view;
using NarrowView = std::string_view;

// The longest texts that the checked copies, the parsers and the print engine accept.
constexpr size_t kWideStringLengthLimit = 1000000;
constexpr size_t kNarrowStringLengthLimit = 1000000;

template <typename CHAR>
constexpr size_t kStringLengthLimit = sizeof(CHAR) == 1 ? kNarrowStringLengthLimit
                                                        : kWideStringLengthLimit;

constexpr bool CharIsDecimalDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

// Only 'a' to 'z' change.
template <typename CHAR>
constexpr CHAR CharToUpper(CHAR c)
{
    return c >= 'a' && c <= 'z' ? static_cast<CHAR>(c - 'a' + 'A') : c;
}

template <typename CHAR>
constexpr CHAR CharToLower(CHAR c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<CHAR>(c - 'A' + 'a') : c;
}

constexpr bool CharIsAsciiLetter(char32_t c)
{
    return CharToUpper(c) >= 'A' && CharToUpper(c) <= 'Z';
}

constexpr bool CharIsHexDigit(char32_t c)
{
    return CharIsDecimalDigit(c) || (CharToUpper(c) >= 'A' && CharToUpper(c) <= 'F');
}

// The value of a character that CharIsHexDigit accepts.
constexpr uint8_t HexCharToValue(char32_t c)
{
    return static_cast<uint8_t>(CharIsDecimalDigit(c) ? c - '0' : CharToUpper(c) - 'A' + 10);
}

// The byte that two hex digits spell, the high one first.
constexpr uint8_t HexPairValue(char32_t high, char32_t low)
{
    return static_cast<uint8_t>(HexCharToValue(high) << 4 | HexCharToValue(low));
}

inline constexpr char kHexDigitChars[] = "0123456789ABCDEF";

// From space to 0x7F, DEL included: the keys that prompts and the editors take as typed text.
constexpr bool CharIsTypedAscii(char32_t c)
{
    constexpr char32_t kLastAscii = 0x7F;
    return c >= ' ' && c <= kLastAscii;
}

// The characters before the NUL, but at most `maxChars`; 0 for null.
template <typename CHAR>
constexpr size_t LengthBounded(const CHAR* text, size_t maxChars)
{
    size_t length = 0;
    while (text && length < maxChars && text[length] != 0)
        length++;
    return length;
}

// A view of a text that may be null, or may fill its field and so lack a NUL.
template <typename CHAR>
constexpr std::basic_string_view<CHAR> ViewOf(const CHAR* text, size_t maxChars = SIZE_MAX)
{
    return {text, LengthBounded(text, maxChars)};
}

// The text of a fixed field, which may fill it and so lack a NUL.
template <typename CHAR, size_t Size>
constexpr std::basic_string_view<CHAR> TextOf(const CHAR (&field)[Size])
{
    return ViewOf(field, Size);
}

// Without the blanks and tabs at either end.
template <typename CHAR>
constexpr std::basic_string_view<CHAR> TrimBlanks(std::basic_string_view<CHAR> text)
{
    constexpr CHAR kBlanks[] = {' ', '\t', 0};
    text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
    return text.substr(0, text.find_last_not_of(kBlanks) + 1);
}

// Lengths count characters without the NUL; sizes count bytes with it.
size_t WideLength(const char16_t* text);
size_t NarrowLength(const char* text);

inline size_t WideSize(const char16_t* text)
{
    return (WideLength(text) + 1) * sizeof(char16_t);
}

inline size_t NarrowSize(const char* text)
{
    return NarrowLength(text) + 1;
}

// The difference of the first unequal characters. Wide ones are unsigned, narrow ones signed.
int64_t WideComparePrefix(const char16_t* a, const char16_t* b, size_t count);
int64_t NarrowComparePrefix(const char* a, const char* b, size_t count);

inline int64_t WideCompare(const char16_t* a, const char16_t* b)
{
    return WideComparePrefix(a, b, SIZE_MAX);
}

// The same after CharToUpper. For the firmware's own collation see CompareWideNoCase.
int64_t WideCompareUpper(WideView a, WideView b);

inline bool WideStartsWithUpper(WideView text, WideView prefix)
{
    return WideCompareUpper(text.substr(0, prefix.size()), prefix) == 0;
}
int64_t NarrowCompareNoCase(NarrowView a, NarrowView b);

// The first occurrence of `search`, or null. An empty one is found at the start.
const char16_t* WideFind(const char16_t* text, const char16_t* search);

// Takes the text before the first `separator`, and the separator, off the front of `text`.
template <typename CHAR>
constexpr std::basic_string_view<CHAR> TakeField(std::basic_string_view<CHAR>& text,
                                                 std::type_identity_t<CHAR> separator)
{
    const std::basic_string_view<CHAR> field = text.substr(0, text.find(separator));
    text.remove_prefix(field.size() < text.size() ? field.size() + 1 : field.size());
    return field;
}

// The checked copies test everything first and write nothing when they fail:
//   EFI_INVALID_PARAMETER  a null pointer, no capacity, or a capacity or count above the limit
//   EFI_BAD_BUFFER_SIZE    the text to append to has no NUL
//   EFI_BUFFER_TOO_SMALL   the text and its NUL do not fit
//   EFI_ACCESS_DENIED      the source overlaps the destination
EFI_STATUS WideCopyChecked(std::span<char16_t> destination, const char16_t* source);
EFI_STATUS WideCopyPrefixChecked(std::span<char16_t> destination, const char16_t* source,
                                 size_t count);
EFI_STATUS WideAppendChecked(std::span<char16_t> destination, const char16_t* source);
EFI_STATUS WideAppendPrefixChecked(std::span<char16_t> destination, const char16_t* source,
                                   size_t count);
EFI_STATUS NarrowToWideChecked(const char* source, std::span<char16_t> destination);
