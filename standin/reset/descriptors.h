// The segments that the firmware runs in, and the gates of its interrupt tables.
#pragma once

#include <array>

#include "uefi/types.h"

namespace standin {

constexpr uint16_t kCode64Selector = 0x38;

// All are flat, and marked as accessed so that the processor need not write to a table in flash.
// S3ResumePeim loads a table with the same selectors and keeps the code segment as it is.
constexpr std::array<uint64_t, 9> kGdt = {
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

struct INTERRUPT_GATE {
    uint16_t OffsetLow;
    uint16_t Selector;
    uint8_t StackIndex;
    uint8_t Attributes;
    uint16_t OffsetMiddle;
    uint32_t OffsetHigh;
    uint32_t Reserved;
};
static_assert(sizeof(INTERRUPT_GATE) == 16);

constexpr INTERRUPT_GATE InterruptGateTo(uint64_t entry)
{
    constexpr uint8_t kPresentInterruptGate = 0x8E;
    return {.OffsetLow = static_cast<uint16_t>(entry),
            .Selector = kCode64Selector,
            .Attributes = kPresentInterruptGate,
            .OffsetMiddle = static_cast<uint16_t>(entry >> 16),
            .OffsetHigh = static_cast<uint32_t>(entry >> 32)};
}

} // namespace standin
