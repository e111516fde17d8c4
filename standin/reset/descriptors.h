// The segments that the firmware runs in, and the gates of its interrupt tables.
#pragma once

#include "pei/lib/segments.h"

namespace standin {

using pei::kCode64Selector, pei::kGdt;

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

constexpr size_t kExceptionCount = 32;

// What the processor pushes on an exception, above the error code if it gives one.
struct INTERRUPT_FRAME {
    uint64_t Rip, Cs, Rflags, Rsp, Ss;
};

// In x64/exception_entries.S: the gates of the exceptions lead to these. An image that loads them
// defines ReportException.
extern "C" const uint8_t ExceptionEntries[kExceptionCount][16];
extern "C" [[noreturn]] void ReportException(uint32_t vector, const INTERRUPT_FRAME& frame);

} // namespace standin
