// The Gregorian calendar.
#pragma once

#include "uefi/types.h"

constexpr int kMinutesPerHour = 60;
constexpr int kMinutesPerDay = 24 * kMinutesPerHour;
constexpr int kMonthsPerYear = 12;

// January is month 1.
constexpr unsigned DaysInMonth(unsigned year, unsigned month)
{
    constexpr uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leapYear = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return kDays[month - 1] + (month == 2 && leapYear ? 1 : 0);
}
