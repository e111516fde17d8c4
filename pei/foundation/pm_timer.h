// A clock from the chipset's ACPI power-management timer.
#pragma once

#include <optional>

#include "uefi/types.h"

namespace pei {

// It may run slow but never fast: the timer wraps in 4.69 s, and a wrap between two readings is
// lost.
class PmTimerClock {
public:
    uint64_t Microseconds();

private:
    std::optional<uint32_t> lastReading_;
    uint64_t ticks_ = 0;
};

} // namespace pei
