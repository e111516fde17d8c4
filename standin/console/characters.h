// What the terminal's input and its output both need to know of ASCII and UTF-8.
#pragma once

#include <cstdint>

namespace standin::console {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kDelete = 0x7F;

constexpr uint8_t kUtf8Continuation = 0x80;
constexpr uint8_t kUtf8PayloadMask = 0x3F;
constexpr unsigned kUtf8PayloadBits = 6;

// By the length of the encoding: the least character that takes so many bytes.
constexpr char32_t kSmallestUtf8Character[] = {0, 0, 0x80, 0x800, 0x10000};

// A first byte begins with as many ones as the encoding has bytes.
constexpr uint8_t Utf8LeadBits(unsigned length)
{
    return static_cast<uint8_t>(UINT8_MAX << (8 - length));
}

// What a terminal sends for a letter with Ctrl: its place among the first 32 codes.
constexpr char16_t ControlCode(char16_t letter)
{
    constexpr char16_t kControlCodeMask = 0x1F;
    return letter & kControlCodeMask;
}

// Whether it fits 16 bits and is no half of a surrogate pair.
constexpr bool IsUcs2(char32_t character)
{
    constexpr char32_t kFirstSurrogate = 0xD800;
    constexpr char32_t kLastSurrogate = 0xDFFF;
    return character < kFirstSurrogate || (character > kLastSurrogate && character <= UINT16_MAX);
}

} // namespace standin::console
