// The layout of the CMOS clock, which the runtime reads and sets and the Linux board plays.
#pragma once

#include <cstdint>

namespace standin {

// The clock's registers. Each holds a number in BCD unless the control register says binary.
enum CMOS_CLOCK_REGISTER : uint8_t {
    kCmosSecond = 0x00,
    kCmosMinute = 0x02,
    kCmosHour = 0x04,
    kCmosDay = 0x07,
    kCmosMonth = 0x08,
    kCmosYear = 0x09,
    kCmosControl = 0x0B,
    kCmosValidity = 0x0D,
    kCmosCentury = 0x32,
};

// Bits of the control register.
constexpr uint8_t kCmos24Hours = 0x02;
constexpr uint8_t kCmosBinary = 0x04;
constexpr uint8_t kCmosSetting = 0x80; // the clock neither counts nor changes what it shows

constexpr uint8_t kCmosBatteryGood = 0x80; // of the validity register
constexpr uint8_t kCmosAfternoon = 0x80;   // of the hour, on a 12-hour clock

constexpr uint8_t ToBcd(unsigned value)
{
    return static_cast<uint8_t>(value / 10 << 4 | value % 10);
}

constexpr uint8_t FromBcd(uint8_t value)
{
    return static_cast<uint8_t>((value >> 4) * 10 + (value & 0xF));
}

} // namespace standin
