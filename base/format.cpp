#include "base/format.h"

#include "base/status_text.h"

namespace {

using KIND = FORMAT_ARGUMENT::KIND;

// Holds the longest number, GUID, time or status text, and a NUL.
constexpr size_t kScratchChars = 38;

// Where characters go: into a buffer of either width, or nowhere when they are only counted.
class Output {
public:
    Output() = default;

    template <typename CHAR>
    explicit Output(std::span<CHAR> buffer)
        : buffer_(buffer.data()), room_(buffer.size() - 1), wide_(sizeof(CHAR) > 1)
    {}

    bool IsFull() const { return length_ == room_; }

    void Put(char16_t character, size_t count = 1)
    {
        count = std::min(count, room_ - length_);
        for (size_t i = 0; buffer_ && i < count; i++)
            Store(length_ + i, character);
        length_ += count;
    }

    void Put(AnyText text, size_t length)
    {
        length = std::min(length, room_ - length_);
        for (size_t i = 0; buffer_ && i < length; i++)
            Store(length_ + i, text[i]);
        length_ += length;
    }

    size_t Finish()
    {
        if (buffer_)
            Store(length_, 0);
        return length_;
    }

private:
    void Store(size_t index, char16_t character)
    {
        if (wide_)
            static_cast<char16_t*>(buffer_)[index] = character;
        else
            static_cast<char*>(buffer_)[index] = static_cast<char>(character);
    }

    void* buffer_ = nullptr;
    size_t length_ = 0;
    size_t room_ = SIZE_MAX;
    bool wide_ = false;
};

// The digits of a number, with commas if the flags ask for them.
class Digits {
public:
    Digits(uint64_t value, unsigned flags)
    {
        const unsigned radix = flags & FMT_BASE16 ? 16 : 10;
        const bool grouped = radix == 10 && (flags & FMT_GROUP_THOUSANDS);
        for (size_t count = 0; count == 0 || value != 0; count++, value /= radix) {
            if (grouped && count > 0 && count % 3 == 0)
                text_[--start_] = ',';
            text_[--start_] = kHexDigitChars[value % radix];
        }
    }

    NarrowView View() const { return {text_ + start_, kScratchChars - start_}; }

private:
    char text_[kScratchChars];
    size_t start_ = kScratchChars;
};

size_t Shortfall(size_t length, size_t wanted)
{
    return wanted > length ? wanted - length : 0;
}

// What stands between a '%' and its letter.
struct DIRECTIVE {
    unsigned Flags = 0;
    size_t Width = 0;
    size_t Precision = 0;

    bool Has(unsigned flag) const { return (Flags & flag) != 0; }
};

class Formatter {
public:
    Formatter(Output output, AnyText format, FormatArguments arguments,
              std::span<const uint64_t> slots)
        : output_(output), format_(format), arguments_(arguments), slots_(slots)
    {}

    size_t Run()
    {
        while (format_[at_] != 0 && !output_.IsFull()) {
            const char16_t character = format_[at_++];
            if (character == '%')
                PrintDirective(ReadDirective());
            else if (character == '\r' || character == '\n')
                PrintText({}, ReadLineBreak(character));
            else
                output_.Put(character);
        }
        return output_.Finish();
    }

private:
    bool Accept(char16_t wanted)
    {
        const bool found = format_[at_] == wanted;
        at_ += found ? 1 : 0;
        return found;
    }

    FORMAT_ARGUMENT NextArgument()
    {
        const size_t index = used_++;
        if (index < slots_.size())
            return {slots_[index], KIND::Untyped};
        return index < arguments_.size() ? arguments_[index] : FORMAT_ARGUMENT();
    }

    const char* ReadLineBreak(char16_t first)
    {
        const bool paired = Accept(first == '\r' ? '\n' : '\r');
        return paired || first == '\n' ? "\r\n" : "\r";
    }

    size_t ReadCount()
    {
        if (Accept('*'))
            return NextArgument().Bits;
        size_t count = 0;
        while (CharIsDecimalDigit(format_[at_]))
            count = count * 10 + (format_[at_++] - '0');
        return count;
    }

    DIRECTIVE ReadDirective();
    void PrintDirective(DIRECTIVE directive);
    void PrintNumber(DIRECTIVE directive);
    void PrintText(const DIRECTIVE& directive, AnyText text);
    void PrintField(const DIRECTIVE& directive, char sign, char filler, size_t minimum,
                    AnyText text, size_t length);
    void PrintGuid(const DIRECTIVE& directive);
    void PrintTime(const DIRECTIVE& directive);
    void PrintStatus(const DIRECTIVE& directive);

    template <typename T>
    const T* NextPointer(KIND kind)
    {
        const FORMAT_ARGUMENT argument = NextArgument();
        return argument.Kind == kind || argument.Kind == KIND::Untyped ? PointerTo<T>(argument.Bits)
                                                                       : nullptr;
    }

    Output output_;
    AnyText format_;
    FormatArguments arguments_;
    std::span<const uint64_t> slots_;
    size_t at_ = 0;
    size_t used_ = 0;
};

DIRECTIVE Formatter::ReadDirective()
{
    static constexpr struct {
        char Character;
        uint16_t Flag;
    } kFlags[] = {
        {' ', FMT_BLANK_SIGN}, {'+', FMT_FORCE_SIGN},    {',', FMT_GROUP_THOUSANDS},
        {'-', FMT_ALIGN_LEFT}, {'.', FMT_HAS_PRECISION}, {'l', FMT_ARG_64BIT},
        {'L', FMT_ARG_64BIT},
    };

    DIRECTIVE directive;
    for (;;) {
        const char16_t next = format_[at_];
        const auto* flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                        [next](auto row) { return row.Character == next; });
        if (flag != std::end(kFlags)) {
            directive.Flags |= flag->Flag;
            at_++;
        } else if (next != '*' && !CharIsDecimalDigit(next)) {
            return directive;
        } else if (directive.Has(FMT_HAS_PRECISION)) {
            directive.Precision = ReadCount();
        } else {
            directive.Flags |= FMT_HAS_WIDTH | (next == '0' ? FMT_ZERO_FILL : 0);
            directive.Width = ReadCount();
        }
    }
}

void Formatter::PrintDirective(DIRECTIVE directive)
{
    const char16_t letter = format_[at_];
    if (letter == 0)
        return;
    at_++;

    switch (letter) {
    case 'p':
        directive.Flags = (directive.Flags | FMT_ARG_64BIT) & ~(FMT_FORCE_SIGN | FMT_BLANK_SIGN);
        [[fallthrough]];
    case 'X':
        directive.Flags |= FMT_ZERO_FILL;
        [[fallthrough]];
    case 'x':
        directive.Flags = (directive.Flags | FMT_BASE16 | FMT_NO_SIGN) & ~FMT_GROUP_THOUSANDS;
        return PrintNumber(directive);
    case 'u':
        directive.Flags = (directive.Flags | FMT_NO_SIGN) & ~FMT_FORCE_SIGN;
        return PrintNumber(directive);
    case 'd':
        return PrintNumber(directive);
    case 's':
    case 'S':
    case 'a': {
        const AnyText text = NextArgument().AsText(letter != 'a');
        return PrintText(directive, text.IsNull() ? "<null string>" : text);
    }
    case 'c': {
        const auto character = static_cast<char16_t>(NextArgument().Bits);
        return PrintText(directive, WideView(&character, 1));
    }
    case 'g':
        return PrintGuid(directive);
    case 't':
        return PrintTime(directive);
    case 'r':
        return PrintStatus(directive);
    case '\r':
    case '\n':
        return PrintText(directive, ReadLineBreak(letter));
    default:
        return PrintText(directive, WideView(&letter, 1));
    }
}

void Formatter::PrintNumber(DIRECTIVE directive)
{
    uint64_t value = NextArgument().Bits;
    if (!directive.Has(FMT_ARG_64BIT))
        value = directive.Has(FMT_NO_SIGN) ? uint64_t{static_cast<uint32_t>(value)}
                                           : static_cast<int32_t>(value);

    char sign = directive.Has(FMT_FORCE_SIGN) ? '+' : directive.Has(FMT_BLANK_SIGN) ? ' ' : 0;
    if (!directive.Has(FMT_NO_SIGN) && static_cast<int64_t>(value) < 0) {
        sign = '-';
        value = -value;
    }

    size_t minimum = 1;
    if (!directive.Has(FMT_GROUP_THOUSANDS)) {
        if (directive.Has(FMT_HAS_PRECISION))
            minimum = directive.Precision;
        else if (directive.Has(FMT_ZERO_FILL) && !directive.Has(FMT_ALIGN_LEFT))
            minimum = std::max<size_t>(Shortfall(sign ? 1 : 0, directive.Width), 1);
    }

    const Digits digits(value, directive.Flags);
    PrintField(directive, sign, '0', minimum, digits.View(), value == 0 ? 0 : digits.View().size());
}

void Formatter::PrintText(const DIRECTIVE& directive, AnyText text)
{
    const size_t maximum = directive.Has(FMT_HAS_PRECISION) ? directive.Precision : SIZE_MAX;
    PrintField(directive, 0, ' ', directive.Precision, text, text.Length(maximum));
}

// Lays out the sign, the filler that brings the text to `minimum`, and the text, within the width.
void Formatter::PrintField(const DIRECTIVE& directive, char sign, char filler, size_t minimum,
                           AnyText text, size_t length)
{
    const size_t signs = sign ? 1 : 0;
    const size_t padding = Shortfall(signs + std::max(length, minimum), directive.Width);
    output_.Put(' ', directive.Has(FMT_ALIGN_LEFT) ? 0 : padding);
    output_.Put(sign, signs);
    output_.Put(filler, Shortfall(length, minimum));
    output_.Put(text, length);
    output_.Put(' ', directive.Has(FMT_ALIGN_LEFT) ? padding : 0);
}

void Formatter::PrintGuid(const DIRECTIVE& directive)
{
    char text[kScratchChars] = "<null guid>";
    if (const auto* guid = NextPointer<EFI_GUID>(KIND::Guid)) {
        const uint64_t tail = LoadUnaligned<Be64>(guid->Data4);
        NarrowFormat(text, "%08x-%04x-%04x-%04x-%012lx", guid->Data1, guid->Data2, guid->Data3,
                     BitField(tail, 48, 16), BitField(tail, 0, 48));
    }
    PrintText(directive, text);
}

void Formatter::PrintTime(const DIRECTIVE& directive)
{
    char text[kScratchChars] = "<null time>";
    if (const auto* time = NextPointer<EFI_TIME>(KIND::Time))
        NarrowFormat(text, "%02d/%02d/%04d  %02d:%02d", time->Month, time->Day, time->Year,
                     time->Hour, time->Minute);
    PrintText(directive, text);
}

void Formatter::PrintStatus(const DIRECTIVE& directive)
{
    const auto status = static_cast<EFI_STATUS>(NextArgument().Bits);
    if (const char* words = StatusText(status))
        return PrintText(directive, words);
    char number[kScratchChars];
    NarrowFormat(number, "%08X", status);
    PrintText(directive, number);
}

size_t FormatCore(Output output, AnyText format, FormatArguments arguments,
                  std::span<const uint64_t> slots = {})
{
    if (format.IsNull() || format.Length(format.LengthLimit() + 1) > format.LengthLimit())
        return 0;
    return Formatter(output, format, arguments, slots).Run();
}

template <typename CHAR>
size_t FormatInto(std::span<CHAR> buffer, AnyText format, FormatArguments arguments,
                  std::span<const uint64_t> slots = {})
{
    if (buffer.empty() || buffer.size() > kStringLengthLimit<CHAR>)
        return 0;
    return FormatCore(Output(buffer), format, arguments, slots);
}

template <typename CHAR>
PoolString<CHAR>& AppendFormatted(PoolString<CHAR>& text, AnyText format, FormatArguments arguments)
{
    const size_t added = WideFormatLength(format, arguments);
    if (!FitsWithin(text.Length(), added, kStringLengthLimit<CHAR> - 1))
        return text = PoolString<CHAR>::Missing();
    if (added > 0 && text.Append(CHAR(), added))
        FormatInto(std::span(text.end() - added, added + 1), format, arguments);
    return text;
}

} // namespace

size_t AnyText::Length(size_t maxChars) const
{
    maxChars = std::min(maxChars, bound_);
    return wide_ ? LengthBounded(static_cast<const char16_t*>(start_), maxChars)
                 : LengthBounded(static_cast<const char*>(start_), maxChars);
}

char16_t AnyText::operator[](size_t index) const
{
    if (index >= bound_)
        return 0;
    return wide_ ? static_cast<const char16_t*>(start_)[index]
                 : static_cast<const uint8_t*>(start_)[index];
}

AnyText FORMAT_ARGUMENT::AsText(bool wideDirective) const
{
    const bool isText = Kind == KIND::WideText || Kind == KIND::NarrowText || Kind == KIND::Untyped;
    return {isText ? PointerTo(Bits) : nullptr, Bound,
            Kind == KIND::Untyped ? wideDirective : Kind == KIND::WideText};
}

size_t WideFormatV(std::span<char16_t> buffer, AnyText format, FormatArguments arguments)
{
    return FormatInto(buffer, format, arguments);
}

size_t NarrowFormatV(std::span<char> buffer, AnyText format, FormatArguments arguments)
{
    return FormatInto(buffer, format, arguments);
}

size_t NarrowFormatPacked(std::span<char> buffer, AnyText format, std::span<const uint64_t> slots)
{
    return FormatInto(buffer, format, {}, slots);
}

size_t WideFormatLength(AnyText format, FormatArguments arguments)
{
    return FormatCore(Output(), format, arguments);
}

WideString& AppendFormatV(WideString& text, AnyText format, FormatArguments arguments)
{
    return AppendFormatted(text, format, arguments);
}

NarrowString& AppendFormatV(NarrowString& text, AnyText format, FormatArguments arguments)
{
    return AppendFormatted(text, format, arguments);
}

WideString& AppendHexBytes(WideString& text, Bytes bytes, HEX_LETTERS letters)
{
    constexpr unsigned kDigitBits = 4;
    constexpr uint8_t kLowDigit = 0xF;
    const auto digit = [letters](unsigned value) {
        const char16_t upper = kHexDigitChars[value];
        return letters == HEX_LETTERS::Lower ? CharToLower(upper) : upper;
    };
    for (const uint8_t byte : bytes)
        text.Append(digit(byte >> kDigitBits)).Append(digit(byte & kLowDigit));
    return text;
}

EFI_STATUS WideNumberToText(std::span<char16_t> buffer, unsigned flags, int64_t value, size_t width)
{
    constexpr unsigned kAllowed = FMT_ALIGN_LEFT | FMT_GROUP_THOUSANDS | FMT_ZERO_FILL | FMT_BASE16;
    constexpr size_t kMaxWidth = kScratchChars - 1;
    const bool hex = flags & FMT_BASE16;
    const bool grouped = flags & FMT_GROUP_THOUSANDS;
    if (!buffer.data() || buffer.size() > kWideStringLengthLimit || (flags & ~kAllowed) ||
        (hex && grouped) || width > kMaxWidth)
        return EFI_INVALID_PARAMETER;

    const size_t signs = !hex && value < 0 ? 1 : 0;
    const Digits digits(signs ? -static_cast<uint64_t>(value) : value, flags);
    const size_t length = signs + digits.View().size();
    if (width == 0 || grouped || !(flags & FMT_ZERO_FILL))
        width = std::min(width == 0 ? kMaxWidth : width, length);
    if (buffer.size() <= width)
        return EFI_BUFFER_TOO_SMALL;

    Output output(buffer.first(width + 1));
    output.Put('-', signs);
    output.Put('0', Shortfall(length, width));
    output.Put(digits.View(), digits.View().size());
    output.Finish();
    return EFI_SUCCESS;
}
