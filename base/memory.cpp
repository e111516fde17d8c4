#include "base/memory.h"

#include <algorithm>

// An emulator runs a string instruction one element at a time, eight times slower than a loop of
// 64-bit moves. Hence the loops, and four words a round to spread the cost of the branch.
namespace {

constexpr size_t kWord = sizeof(uint64_t);

struct FOUR_WORDS {
    uint64_t A, B, C, D;
};

template <typename UNIT>
[[gnu::always_inline]] inline void CopyUp(uint8_t*& to, const uint8_t*& from, size_t& left)
{
    for (; left >= sizeof(UNIT); left -= sizeof(UNIT), to += sizeof(UNIT), from += sizeof(UNIT))
        StoreUnaligned<UNIT>(to, LoadUnaligned<UNIT>(from));
}

template <typename UNIT>
[[gnu::always_inline]] inline void CopyDown(uint8_t* to, const uint8_t* from, size_t& left)
{
    while (left >= sizeof(UNIT)) {
        left -= sizeof(UNIT);
        StoreUnaligned<UNIT>(to + left, LoadUnaligned<UNIT>(from + left));
    }
}

template <typename UNIT>
[[gnu::always_inline]] inline void FillUp(uint8_t*& to, size_t& left, UNIT pattern)
{
    for (; left >= sizeof(UNIT); left -= sizeof(UNIT), to += sizeof(UNIT))
        StoreUnaligned<UNIT>(to, pattern);
}

// Fills whole words and then single elements, leaving a last part of an element alone.
template <typename ELEMENT>
void* Fill(void* buffer, size_t length, ELEMENT value)
{
    const uint64_t word = UINT64_MAX / static_cast<ELEMENT>(-1) * value;
    auto* to = static_cast<uint8_t*>(buffer);
    FillUp(to, length, FOUR_WORDS{word, word, word, word});
    FillUp(to, length, word);
    FillUp(to, length, value);
    return buffer;
}

} // namespace

void* MoveBytes(void* destination, const void* source, size_t length)
{
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    const bool destinationInsideSource = AddressOf(to) - AddressOf(from) < length;
    if (!destinationInsideSource) {
        CopyUp<FOUR_WORDS>(to, from, length);
        CopyUp<uint64_t>(to, from, length);
        CopyUp<uint8_t>(to, from, length);
    } else if (to != from) {
        CopyDown<FOUR_WORDS>(to, from, length);
        CopyDown<uint64_t>(to, from, length);
        CopyDown<uint8_t>(to, from, length);
    }
    return destination;
}

void* FillBytes(void* buffer, size_t length, uint8_t value)
{
    return Fill(buffer, length, value);
}

void* FillWords16(void* buffer, size_t length, uint16_t value)
{
    return Fill(buffer, length, value);
}

int64_t CompareBytes(const void* a, const void* b, size_t length)
{
    const auto* left = static_cast<const uint8_t*>(a);
    const auto* right = static_cast<const uint8_t*>(b);
    size_t at = 0;
    while (length - at >= kWord &&
           LoadUnaligned<uint64_t>(left + at) == LoadUnaligned<uint64_t>(right + at))
        at += kWord;
    while (at < length && left[at] == right[at])
        at++;
    return at == length ? 0 : left[at] - right[at];
}

bool BytesEqualInConstantTime(Bytes a, Bytes b)
{
    if (a.size() != b.size())
        return false;
    uint8_t difference = 0;
    for (size_t at = 0; at < a.size(); at++) {
        difference |= a[at] ^ b[at];
        // Hides the sum from the compiler, which could otherwise stop at the first difference.
        asm volatile("" : "+r"(difference));
    }
    return difference == 0;
}

void WipeBytes(MutableBytes secret)
{
    ClearBytes(secret.data(), secret.size());
    asm volatile("" : : "r"(secret.data()) : "memory");
}

bool IsAllZeroBytes(Bytes bytes)
{
    while (bytes.size() >= kWord && LoadUnaligned<uint64_t>(bytes.data()) == 0)
        bytes = bytes.subspan(kWord);
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
}

bool RangesOverlap(Bytes a, Bytes b)
{
    if (a.data() > b.data())
        std::swap(a, b);
    return AddressOf(b.data()) - AddressOf(a.data()) < std::max<size_t>(a.size(), 1);
}
