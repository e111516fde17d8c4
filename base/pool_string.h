// A growable, NUL-terminated text in pool memory.
#pragma once

#include "base/array.h"
#include "base/text.h"

// A string whose growth fails becomes *missing*: it tests false, reads as empty and ignores further
// changes, so a text can be built in several steps and checked once. A routine that has no text to
// give returns a missing string too. Where the old text must survive a failure, Reserve first.
template <typename CHAR>
class PoolString {
public:
    using VIEW = std::basic_string_view<CHAR>;

    constexpr PoolString() = default;
    explicit PoolString(VIEW text) { Append(text); }

    static PoolString Missing()
    {
        PoolString text;
        text.missing_ = true;
        return text;
    }

    // Takes over a pool text that a protocol returned; null gives a missing string.
    static PoolString Adopt(CHAR* text);

    // A missing string's copy is missing too.
    PoolString Clone() const { return missing_ ? Missing() : PoolString(View()); }

    explicit operator bool() const { return !missing_; }
    size_t Length() const { return characters_.IsEmpty() ? 0 : characters_.Size() - 1; }
    bool IsEmpty() const { return Length() == 0; }
    const CHAR* CStr() const { return characters_.IsEmpty() ? kEmpty : characters_.Data(); }
    VIEW View() const { return {CStr(), Length()}; }
    operator VIEW() const { return View(); }
    bool operator==(VIEW other) const { return View() == other; }

    // The text with its NUL, as a variable or a device path stores it.
    Bytes TerminatedBytes() const { return BytesAt(CStr(), (Length() + 1) * sizeof(CHAR)); }

    CHAR* Data() { return characters_.Data(); }
    CHAR& operator[](size_t index) { return characters_[index]; }
    CHAR operator[](size_t index) const { return View()[index]; }
    CHAR* begin() { return characters_.begin(); }
    CHAR* end() { return begin() + Length(); }
    const CHAR* begin() const { return CStr(); }
    const CHAR* end() const { return CStr() + Length(); }

    // Room for `length` characters. A failure here leaves the string as it was.
    [[nodiscard]] bool Reserve(size_t length)
    {
        return !missing_ && length < SIZE_MAX && characters_.Reserve(length + 1);
    }

    // `text` may be a part of this string.
    PoolString& Replace(size_t index, size_t count, VIEW text);
    PoolString& Insert(size_t index, VIEW text) { return Replace(index, 0, text); }
    PoolString& Remove(size_t index, size_t count) { return Replace(index, count, {}); }
    PoolString& Append(VIEW text) { return Replace(Length(), 0, text); }
    PoolString& Append(CHAR character, size_t count = 1);

    // Appending a missing string makes this one missing.
    PoolString& Append(const PoolString& text)
    {
        return text ? Append(text.View()) : *this = Missing();
    }

    void Truncate(size_t length);

    // Hands the text to a caller who will free it. Null for a missing string or without memory.
    [[nodiscard]] CHAR* Release();

private:
    static constexpr CHAR kEmpty[1] = {};

    bool Extend(size_t count);

    Array<CHAR> characters_; // empty, or the text and its NUL
    bool missing_ = false;
};

using WideString = PoolString<char16_t>;
using NarrowString = PoolString<char>;

extern template class PoolString<char16_t>;
extern template class PoolString<char>;

// The parts, one behind the other. Missing if one of them is.
template <typename... PARTS>
WideString Concat(const PARTS&... parts)
{
    WideString text;
    (text.Append(parts), ...);
    return text;
}

WideString Widen(NarrowView text);

// Keeps the low byte of each character.
NarrowString Narrow(WideView text);
