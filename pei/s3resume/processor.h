// The one-way jumps of a resume, and the segments that they need. x64/ has them; in a process,
// host/ makes plain calls of them.
#pragma once

#include "uefi/types.h"

namespace s3resume {

uint16_t CodeSelector();

// Loads pei::kGdt and the data segments from it. The code segment stays.
void LoadSegments();

// Calls `entryPoint(first, second)` on another stack, and halts should that return.
[[noreturn]] void SwitchStack(uint64_t entryPoint, uint64_t stackTop, const void* first = nullptr,
                              const void* second = nullptr);

// Jumps to 32-bit code, with paging off.
[[noreturn]] void LeaveLongMode(uint32_t entryPoint);

} // namespace s3resume
