// What the machine tells its firmware in CMOS: how much memory it has, and why it starts.
#pragma once

#include "base/arithmetic.h"
#include "base/cmos.h"

namespace pei {

constexpr uint8_t kCmosShutdownStatus = 0x0F;
constexpr uint8_t kCmosLowMemory = 0x34; // what lies between 16 MiB and 4 GiB
constexpr unsigned kCmosLowMemoryBytes = 2;
constexpr uint64_t kCmosLowMemoryBase = 16 * kMiB;
constexpr uint8_t kCmosHighMemory = 0x5B; // what lies above 4 GiB
constexpr unsigned kCmosHighMemoryBytes = 3;
constexpr uint64_t kCmosMemoryUnit = 64 * kKiB;

constexpr uint8_t kShutdownStatusS3 = 0xFE;

inline uint64_t ReadCmosNumber(uint8_t index, unsigned size)
{
    uint64_t value = 0;
    while (size-- > 0)
        value = value << 8 | ReadCmosByte(index + size);
    return value;
}

inline uint32_t CmosLowMemorySize()
{
    return static_cast<uint32_t>(
        kCmosLowMemoryBase + ReadCmosNumber(kCmosLowMemory, kCmosLowMemoryBytes) * kCmosMemoryUnit);
}

inline uint64_t CmosHighMemorySize()
{
    return ReadCmosNumber(kCmosHighMemory, kCmosHighMemoryBytes) * kCmosMemoryUnit;
}

inline bool CmosReportsWake()
{
    return ReadCmosByte(kCmosShutdownStatus) == kShutdownStatusS3;
}

} // namespace pei
