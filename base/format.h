// The print engine, into buffers and strings. A format may be wide or narrow.
//
//   %d %u      decimal                %s %S %a   a text, wide or narrow     %g  a GUID
//   %x         upper-case hex         %c         a character                %t  an EFI_TIME
//   %X %p      zero-filled hex        %r         an EFI_STATUS in words
//
// Between the '%' and the letter may stand '-', '+', ' ', '0', ',' (thousands), a width, '.' and a
// precision, '*' for either of those, and 'l' or 'L'. Without 'l' a number is cut to 32 bits. Every
// line break of the format comes out as CR LF.
#pragma once

#include <array>

#include "base/pool_string.h"

// A text of either width that ends at its NUL or at its bound, whichever comes first. A character
// array is bounded by its size, so a field that lacks its NUL is safe to print.
class AnyText {
public:
    template <typename T>
        requires std::convertible_to<const T&, WideView> ||
            std::convertible_to<const T&, NarrowView>
            AnyText(const T& text) : wide_(std::is_convertible_v<const T&, WideView>)
        {
            if constexpr (ElementRange<const T>) {
                start_ =
                    text.begin() == text.end() ? u"" : static_cast<const void*>(&*text.begin());
                bound_ = text.end() - text.begin();
            } else {
                start_ = text;
                bound_ = std::is_bounded_array_v<T> ? std::extent_v<T> : SIZE_MAX;
            }
        }

        bool IsNull() const
        {
            return !start_;
        }
        size_t Length(size_t maxChars) const;
        size_t LengthLimit() const
        {
            return wide_ ? kWideStringLengthLimit : kNarrowStringLengthLimit;
        }

        // Gives NUL at the bound. The caller must not read on behind a NUL.
        char16_t operator[](size_t index) const;

    private:
        friend struct FORMAT_ARGUMENT;

        AnyText(const void* start, size_t bound, bool wide)
            : start_(start), bound_(bound), wide_(wide)
        {}

        const void* start_;
        size_t bound_;
        bool wide_;
};

// An argument that remembers its type: a number is widened by its own signedness, and a directive
// that is given the wrong kind of argument, or none, prints "<null ...>" and follows no pointer.
struct FORMAT_ARGUMENT {
    enum class KIND : uint8_t { Number, WideText, NarrowText, Guid, Time, Untyped };

    uint64_t Bits = 0; // the number or the address
    uint32_t Bound = 0;
    KIND Kind = KIND::Number;

    constexpr FORMAT_ARGUMENT() = default;

    template <typename T>
    FORMAT_ARGUMENT(const T& value)
    {
        if constexpr (std::is_null_pointer_v<T>)
            return;
        else if constexpr (std::is_constructible_v<AnyText, const T&>)
            *this = FromText(value);
        else if constexpr (std::is_same_v<T, EFI_GUID> || std::is_same_v<T, EFI_TIME>)
            *this = &value;
        else if constexpr (std::is_convertible_v<T, const EFI_GUID*>)
            *this = {AddressOf(value), KIND::Guid};
        else if constexpr (std::is_convertible_v<T, const EFI_TIME*>)
            *this = {AddressOf(value), KIND::Time};
        else if constexpr (std::is_pointer_v<T>)
            Bits = reinterpret_cast<uintptr_t>(value);
        else {
            static_assert(std::is_enum_v<T> || std::is_convertible_v<T, uint64_t>, "not printable");
            Bits = static_cast<uint64_t>(value);
        }
    }

    constexpr FORMAT_ARGUMENT(uint64_t bits, KIND kind, uint32_t bound = UINT32_MAX)
        : Bits(bits), Bound(bound), Kind(kind)
    {}

    // An untyped argument is taken to be as wide as its directive says.
    AnyText AsText(bool wideDirective) const;

private:
    static FORMAT_ARGUMENT FromText(AnyText text)
    {
        return {AddressOf(text.start_), text.wide_ ? KIND::WideText : KIND::NarrowText,
                static_cast<uint32_t>(std::min<size_t>(text.bound_, UINT32_MAX))};
    }
};

using FormatArguments = std::span<const FORMAT_ARGUMENT>;

// How a variadic front hands its arguments to its V routine.
template <typename... T>
std::array<FORMAT_ARGUMENT, sizeof...(T)> PackArguments(const T&... arguments)
{
    return {FORMAT_ARGUMENT(arguments)...};
}

// Output is cut to the buffer and always terminated; the result is its length. A null format, or a
// format or buffer above the length limit, gives 0 and leaves the buffer alone.
size_t WideFormatV(std::span<char16_t> buffer, AnyText format, FormatArguments arguments);
size_t NarrowFormatV(std::span<char> buffer, AnyText format, FormatArguments arguments);

// For arguments that arrive as bare 64-bit slots, as in a debug status code.
size_t NarrowFormatPacked(std::span<char> buffer, AnyText format, std::span<const uint64_t> slots);

size_t WideFormatLength(AnyText format, FormatArguments arguments);

// The string becomes missing without memory or above the length limit. No argument may point into
// it.
WideString& AppendFormatV(WideString& text, AnyText format, FormatArguments arguments);
NarrowString& AppendFormatV(NarrowString& text, AnyText format, FormatArguments arguments);

size_t WideFormat(std::span<char16_t> buffer, AnyText format, const auto&... arguments)
{
    return WideFormatV(buffer, format, PackArguments(arguments...));
}

size_t NarrowFormat(std::span<char> buffer, AnyText format, const auto&... arguments)
{
    return NarrowFormatV(buffer, format, PackArguments(arguments...));
}

template <typename CHAR>
PoolString<CHAR>& AppendFormat(PoolString<CHAR>& text, AnyText format, const auto&... arguments)
{
    return AppendFormatV(text, format, PackArguments(arguments...));
}

template <typename CHAR = char16_t>
PoolString<CHAR> Format(AnyText format, const auto&... arguments)
{
    PoolString<CHAR> text;
    AppendFormat(text, format, arguments...);
    return text;
}

// A format that memory did not suffice for, as a fetched text, gives a missing result, not an empty
// one that would stand for the text.
template <typename CHAR, typename FORMAT_CHAR>
PoolString<CHAR>& AppendFormat(PoolString<CHAR>& text, const PoolString<FORMAT_CHAR>& format,
                               const auto&... arguments)
{
    if (!format)
        return text = PoolString<CHAR>::Missing();
    return AppendFormat(text, AnyText(format), arguments...);
}

template <typename CHAR = char16_t, typename FORMAT_CHAR>
PoolString<CHAR> Format(const PoolString<FORMAT_CHAR>& format, const auto&... arguments)
{
    PoolString<CHAR> text;
    AppendFormat(text, format, arguments...);
    return text;
}

enum class HEX_LETTERS : uint8_t { Upper, Lower };

// Each byte as two digits, with nothing between them. The text becomes missing without memory.
WideString& AppendHexBytes(WideString& text, Bytes bytes, HEX_LETTERS letters = HEX_LETTERS::Upper);

enum FORMAT_FLAGS : uint16_t {
    FMT_ALIGN_LEFT = 0x0001,
    FMT_FORCE_SIGN = 0x0002,
    FMT_BLANK_SIGN = 0x0004,
    FMT_GROUP_THOUSANDS = 0x0008,
    FMT_ARG_64BIT = 0x0010,
    FMT_ZERO_FILL = 0x0020,
    FMT_BASE16 = 0x0080,
    FMT_HAS_WIDTH = 0x0200,
    FMT_HAS_PRECISION = 0x0800,
    FMT_NO_SIGN = 0x4000,
};

// One number. `width` (at most 37, which 0 stands for) cuts the text, and pads it only with
// FMT_ZERO_FILL. The other flags allowed are FMT_ALIGN_LEFT, which changes nothing, and one of
// FMT_BASE16 and FMT_GROUP_THOUSANDS.
EFI_STATUS WideNumberToText(std::span<char16_t> buffer, unsigned flags, int64_t value,
                            size_t width);
