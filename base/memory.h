// Blocks of bytes: views of them, and copying, filling and comparing a word at a time.
#pragma once

#include <span>
#include <type_traits>

#include "uefi/types.h"

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

inline Bytes BytesAt(const void* start, size_t size)
{
    return {static_cast<const uint8_t*>(start), size};
}

inline MutableBytes MutableBytesAt(void* start, size_t size)
{
    return {static_cast<uint8_t*>(start), size};
}

// A span, a view or an owner of elements, as against a plain object or a built-in array.
template <typename T>
concept ElementRange = requires(T& range)
{
    range.end() - range.begin();
};

// The bytes of an object, or of the elements of a range (a text's view has no NUL).
template <typename T>
Bytes BytesOf(const T& object)
{
    if constexpr (ElementRange<const T>) {
        const std::span elements(object.begin(), object.end());
        return BytesAt(elements.data(), elements.size_bytes());
    } else {
        static_assert(std::is_trivially_copyable_v<T>);
        return BytesAt(&object, sizeof(object));
    }
}

template <typename T>
    requires(!std::is_const_v<T>)
MutableBytes MutableBytesOf(T& object)
{
    const Bytes bytes = BytesOf(object);
    return MutableBytesAt(const_cast<uint8_t*>(bytes.data()), bytes.size());
}

// Memory is mapped one to one, so an address is a pointer.
template <typename T = void>
T* PointerTo(uint64_t address)
{
    return reinterpret_cast<T*>(address);
}

inline uint64_t AddressOf(const volatile void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

template <typename T>
T LoadUnaligned(const void* address)
{
    T value;
    __builtin_memcpy(&value, address, sizeof(value));
    return value;
}

template <typename T>
void StoreUnaligned(void* address, const std::type_identity_t<T>& value)
{
    __builtin_memcpy(address, &value, sizeof(value));
}

// Whether the word, read as elements of ELEMENT's size, holds one below `limit`, which is at most
// the elements' top bit: a scan a word at a time, as an emulator runs each instruction slowly.
template <typename ELEMENT>
constexpr bool WordHasElementBelow(uint64_t word, ELEMENT limit)
{
    constexpr unsigned kBits = 8 * sizeof(ELEMENT);
    constexpr uint64_t kLowBits = UINT64_MAX / ((uint64_t{1} << kBits) - 1);
    constexpr uint64_t kHighBits = kLowBits << (kBits - 1);
    return ((word - kLowBits * limit) & ~word & kHighBits) != 0;
}

// The ranges may overlap.
void* MoveBytes(void* destination, const void* source, size_t length);

void* FillBytes(void* buffer, size_t length, uint8_t value);

inline void* ClearBytes(void* buffer, size_t length)
{
    return FillBytes(buffer, length, 0);
}

// `length` counts bytes; an odd last one is left alone.
void* FillWords16(void* buffer, size_t length, uint16_t value);

// The difference of the first unequal bytes, taken unsigned.
int64_t CompareBytes(const void* a, const void* b, size_t length);

// Copies as much of `source` as fits, and says how much that was.
inline size_t CopyBytes(MutableBytes destination, Bytes source)
{
    const size_t length = source.size() < destination.size() ? source.size() : destination.size();
    MoveBytes(destination.data(), source.data(), length);
    return length;
}

inline bool BytesEqual(Bytes a, Bytes b)
{
    return a.size() == b.size() && CompareBytes(a.data(), b.data(), a.size()) == 0;
}

// For secrets and digests made from them: the time taken tells nothing of where they differ.
bool BytesEqualInConstantTime(Bytes a, Bytes b);

// Clears a secret in a way that the compiler may not drop.
void WipeBytes(MutableBytes secret);

bool IsAllZeroBytes(Bytes bytes);

// Ranges that start at one address overlap even when one of them is empty.
bool RangesOverlap(Bytes a, Bytes b);

inline bool GuidIsZero(const EFI_GUID& guid)
{
    return IsAllZeroBytes(BytesOf(guid));
}
