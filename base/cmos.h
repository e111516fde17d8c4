// The bytes of the CMOS clock and its memory. The caller keeps other users from coming in between.
#pragma once

#include "base/io.h"

constexpr uint16_t kCmosIndexPort = 0x70;
constexpr uint16_t kCmosDataPort = 0x71;

inline uint8_t ReadCmosByte(uint8_t index)
{
    PortWrite8(kCmosIndexPort, index);
    return PortRead8(kCmosDataPort);
}

inline void WriteCmosByte(uint8_t index, uint8_t value)
{
    PortWrite8(kCmosIndexPort, index);
    PortWrite8(kCmosDataPort, value);
}
