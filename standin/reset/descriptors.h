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

// A stack index above 0 picks a stack of the task state segment.
constexpr INTERRUPT_GATE InterruptGateTo(uint64_t entry, uint8_t stackIndex = 0)
{
    constexpr uint8_t kPresentInterruptGate = 0x8E;
    return {.OffsetLow = static_cast<uint16_t>(entry),
            .Selector = kCode64Selector,
            .StackIndex = stackIndex,
            .Attributes = kPresentInterruptGate,
            .OffsetMiddle = static_cast<uint16_t>(entry >> 16),
            .OffsetHigh = static_cast<uint32_t>(entry >> 32)};
}

constexpr size_t kExceptionCount = 32;

// In long mode it holds only stacks: those of the privilege levels, then those that gates pick.
struct [[gnu::packed]] TASK_STATE_SEGMENT {
    uint32_t Reserved0;
    uint64_t PrivilegeStacks[3];
    uint64_t Reserved1;
    uint64_t InterruptStacks[7]; // for stack indexes 1 to 7
    uint64_t Reserved2;
    uint16_t Reserved3;
    uint16_t IoMapBase;
};
static_assert(sizeof(TASK_STATE_SEGMENT) == 104);

// The two entries of a GDT that describe the segment.
constexpr std::array<uint64_t, 2> TaskStateDescriptor(uint64_t base)
{
    constexpr uint64_t kAvailableTaskState = 0x89; // present, type 9
    constexpr uint64_t kLimit = sizeof(TASK_STATE_SEGMENT) - 1;
    return {kLimit | (base & 0xFFFFFF) << 16 | kAvailableTaskState << 40 |
                (base >> 24 & 0xFF) << 56,
            base >> 32};
}

// What the processor pushes on an exception, above the error code if it gives one.
struct INTERRUPT_FRAME {
    uint64_t Rip, Cs, Rflags, Rsp, Ss;
};

// In x64/exception_entries.S: the gates of the exceptions lead to these. An image that loads them
// defines ReportException.
extern "C" const uint8_t ExceptionEntries[kExceptionCount][16];
extern "C" [[noreturn]] void ReportException(uint32_t vector, const INTERRUPT_FRAME& frame);

} // namespace standin
