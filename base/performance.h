// Marks for boot-time measurement. This build turns measurement off, so they compile to nothing.
#pragma once

#include <cstdint>

// Bit 0 turns measurement on; each higher bit excludes one kind of mark.
constexpr uint8_t kPerformanceProperty = 0;

constexpr bool PerfMeasurementOn()
{
    return (kPerformanceProperty & 1) != 0;
}

static_assert(!PerfMeasurementOn(), "measurement needs a recorder behind the marks");

constexpr void PerfStartRecord(const char* /*name*/) {}
constexpr void PerfEndRecord(const char* /*name*/) {}
constexpr void PerfLogRecord(const char* /*name*/) {}
