// The end of a boot that cannot go on.
#pragma once

#include "base/machine.h"
#include "base/status_code.h"

// Reports `value` as a major error, and halts.
[[noreturn]] inline void StopBoot(uint32_t value)
{
    ReportStatus(EFI_ERROR_CODE | EFI_ERROR_MAJOR, value);
    HaltForever();
}
