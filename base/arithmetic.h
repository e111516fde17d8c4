// Alignment, bit fields, byte order and arithmetic that notices overflow.
#pragma once

#include <concepts>

#include "base/result.h"
#include "uefi/memory.h"

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;
constexpr uint64_t kGiB = 1024 * kMiB;

// Alignments are powers of two.
template <std::unsigned_integral T>
constexpr T AlignDown(T value, uint64_t alignment)
{
    return static_cast<T>(value & ~(alignment - 1));
}

template <std::unsigned_integral T>
constexpr T AlignUp(T value, uint64_t alignment)
{
    return static_cast<T>((value + alignment - 1) & ~(alignment - 1));
}

constexpr bool IsAligned(uint64_t value, uint64_t alignment)
{
    return (value & (alignment - 1)) == 0;
}

constexpr uint64_t DivideRoundingUp(uint64_t dividend, uint64_t divisor)
{
    return dividend / divisor + (dividend % divisor != 0 ? 1 : 0);
}

constexpr size_t PagesFor(uint64_t bytes)
{
    return DivideRoundingUp(bytes, EFI_PAGE_SIZE);
}

// Whether [offset, offset + size) lies within [0, limit). No sum is formed, so none can wrap.
constexpr bool FitsWithin(uint64_t offset, uint64_t size, uint64_t limit)
{
    return offset <= limit && size <= limit - offset;
}

// Shifts whose count comes from outside: it is taken modulo 64, where `<<` would be undefined.
constexpr uint64_t ShiftLeft64(uint64_t value, uint64_t count)
{
    return value << (count % 64);
}

constexpr uint64_t ShiftRight64(uint64_t value, uint64_t count)
{
    return value >> (count % 64);
}

// The `width` bits of `value` that begin at bit `shift`.
constexpr uint64_t BitField(uint64_t value, unsigned shift, unsigned width)
{
    return ShiftRight64(value, shift) & (width >= 64 ? UINT64_MAX : ShiftLeft64(1, width) - 1);
}

constexpr uint16_t ReverseBytes16(uint16_t value)
{
    return __builtin_bswap16(value);
}

constexpr uint32_t ReverseBytes32(uint32_t value)
{
    return __builtin_bswap32(value);
}

// A number in network byte order, as a field of a wire structure. It reads and assigns as a number.
template <std::unsigned_integral T>
class [[gnu::packed]] BigEndian {
public:
    BigEndian() = default;
    constexpr BigEndian(T value) : stored_(Reverse(value)) {}
    constexpr operator T() const { return Reverse(stored_); }

private:
    static constexpr T Reverse(T value)
    {
        if constexpr (sizeof(T) == 2)
            return ReverseBytes16(value);
        else if constexpr (sizeof(T) == 4)
            return ReverseBytes32(value);
        else
            return __builtin_bswap64(value);
    }

    T stored_;
};
using Be16 = BigEndian<uint16_t>;
using Be32 = BigEndian<uint32_t>;
using Be64 = BigEndian<uint64_t>;

// Nothing when the result does not fit in T.
template <std::integral T = uint64_t>
constexpr std::optional<T> CheckedAdd(std::integral auto a, std::integral auto b)
{
    T sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? std::nullopt : std::optional(sum);
}

template <std::integral T = uint64_t>
constexpr std::optional<T> CheckedMultiply(std::integral auto a, std::integral auto b)
{
    T product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::nullopt : std::optional(product);
}

// These two give EFI_BUFFER_TOO_SMALL for a result beyond 32 bits.
constexpr Result<uint32_t> NativeToUint32Checked(uint64_t value)
{
    if (value > UINT32_MAX)
        return EFI_BUFFER_TOO_SMALL;
    return static_cast<uint32_t>(value);
}

constexpr Result<uint32_t> SafeUint32Add(uint32_t a, uint32_t b)
{
    return NativeToUint32Checked(uint64_t{a} + b);
}
