/*
 * Keeps one number, the UTC second at which the board's time was zero, and turns it into BCD
 * registers when they are touched. A read latches the current time first; a write latches, stores
 * its byte and works the number out again from the registers. While the setting bit is on nothing
 * is latched, so a date can be written byte by byte.
 */
#include "standin/board/linux/cmos_clock.h"

#include "base/dxe/event.h"
#include "standin/support/cmos_clock.h"

namespace standin::board {
namespace {

constexpr int kEpochYear = 1900;

constexpr struct {
    uint8_t Index;
    int std::tm::*Field;
    int Offset;
} kFields[] = {
    {kCmosSecond, &std::tm::tm_sec, 0}, {kCmosMinute, &std::tm::tm_min, 0},
    {kCmosHour, &std::tm::tm_hour, 0},  {kCmosDay, &std::tm::tm_mday, 0},
    {kCmosMonth, &std::tm::tm_mon, 1},
};

} // namespace

bool CmosClock::IsBeingSet() const
{
    return (bytes_[kCmosControl] & kCmosSetting) != 0;
}

void CmosClock::Latch(uint64_t now)
{
    const std::time_t seconds = atStart_ + now / kTimerSecond;
    const std::tm time = *std::gmtime(&seconds);
    for (const auto& [index, field, offset] : kFields)
        bytes_[index] = ToBcd(time.*field + offset);
    bytes_[kCmosYear] = ToBcd((time.tm_year + kEpochYear) % 100);
    bytes_[kCmosCentury] = ToBcd((time.tm_year + kEpochYear) / 100);
    bytes_[kCmosControl] |= kCmos24Hours;
    bytes_[kCmosValidity] = kCmosBatteryGood;
}

uint8_t CmosClock::Read(uint64_t now)
{
    if (!IsBeingSet())
        Latch(now);
    return bytes_[index_];
}

void CmosClock::Write(uint8_t value, uint64_t now)
{
    if (!IsBeingSet())
        Latch(now);
    bytes_[index_] = value;

    // Century 20 and year 26 give 20 * 100 + 26 - 1900 = 126, counted as tm_year counts.
    std::tm time = {.tm_year = FromBcd(bytes_[kCmosCentury]) * 100 + FromBcd(bytes_[kCmosYear]) -
                               kEpochYear};
    for (const auto& [index, field, offset] : kFields)
        time.*field = FromBcd(bytes_[index]) - offset;
    atStart_ = timegm(&time) - now / kTimerSecond;
}

} // namespace standin::board
