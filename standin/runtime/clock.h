// The date and the time of day in the CMOS clock, which knows no zones. The caller serialises.
#pragma once

#include "base/result.h"

namespace standin::runtime {

// Whether every field is within its range, the day within its month.
bool IsValidTime(const EFI_TIME& time);

// EFI_DEVICE_ERROR when the clock does not show a valid time.
Result<EFI_TIME> ReadClock();

void WriteClock(const EFI_TIME& validTime);

} // namespace standin::runtime
