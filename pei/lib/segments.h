// The segments that the firmware runs in.
#pragma once

#include <array>

#include "uefi/types.h"

namespace pei {

constexpr uint16_t kCode32Selector = 0x10;
constexpr uint16_t kDataSelector = 0x18;
constexpr uint16_t kCode64Selector = 0x38;

// All are flat, and marked as accessed so that the processor need not write to a table in flash.
inline constexpr std::array<uint64_t, 9> kGdt = {
    0,
    0,
    0x00CF9B000000FFFF, // 0x10: 32-bit code
    0x00CF93000000FFFF, // 0x18: data
    0,
    0x008F9B000000FFFF, // 0x28: 16-bit code
    0x008F93000000FFFF, // 0x30: 16-bit data
    0x00AF9B000000FFFF, // 0x38: 64-bit code
    0,
};

} // namespace pei
