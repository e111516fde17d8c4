// The small numbers by which users name handles. A number is never given to a second handle.
#pragma once

#include "base/text.h"

namespace shell {

// 0 for null and for a handle that is gone. A handle not seen before gets the next number.
size_t HandleToNumber(EFI_HANDLE handle);

// Null for a number that was never given, or whose handle is gone.
EFI_HANDLE NumberToHandle(uint64_t number);

// The same for a number as typed, in hexadecimal; null also for what is no number.
EFI_HANDLE TextToHandle(WideView number);

// All numbers given so far lie below this.
size_t NextHandleNumber();

void ForgetHandleNumbers();

} // namespace shell
