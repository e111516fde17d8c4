#include "standin/runtime/clock.h"

#include "base/calendar.h"
#include "base/cmos.h"
#include "base/memory.h"
#include "standin/support/cmos_clock.h"

namespace standin::runtime {
namespace {

constexpr uint16_t kFirstYear = 1900;
constexpr uint16_t kLastYear = 9999;
constexpr uint32_t kNanosecondsPerSecond = 1'000'000'000;

// An operating system may have changed the format, so each access reads the control register.
uint8_t Decode(uint8_t value, uint8_t control)
{
    return (control & kCmosBinary) != 0 ? value : FromBcd(value);
}

uint8_t Encode(unsigned value, uint8_t control)
{
    return (control & kCmosBinary) != 0 ? value : ToBcd(value);
}

uint8_t ReadHour(uint8_t control)
{
    const uint8_t stored = ReadCmosByte(kCmosHour);
    const uint8_t hour = Decode(stored & ~kCmosAfternoon, control);
    return (control & kCmos24Hours) != 0 ? hour
                                         : hour % 12 + ((stored & kCmosAfternoon) != 0 ? 12 : 0);
}

EFI_TIME ReadOnce()
{
    const uint8_t control = ReadCmosByte(kCmosControl);
    const auto read = [control](CMOS_CLOCK_REGISTER index) {
        return Decode(ReadCmosByte(index), control);
    };
    return {
        .Year = static_cast<uint16_t>(read(kCmosCentury) * 100 + read(kCmosYear)),
        .Month = read(kCmosMonth),
        .Day = read(kCmosDay),
        .Hour = ReadHour(control),
        .Minute = read(kCmosMinute),
        .Second = read(kCmosSecond),
        .TimeZone = EFI_UNSPECIFIED_TIMEZONE,
    };
}

} // namespace

bool IsValidTime(const EFI_TIME& time)
{
    const bool date = time.Year >= kFirstYear && time.Year <= kLastYear && time.Month >= 1 &&
                      time.Month <= 12 && time.Day >= 1 &&
                      time.Day <= DaysInMonth(time.Year, time.Month);
    const bool timeOfDay = time.Hour < 24 && time.Minute < 60 && time.Second < 60 &&
                           time.Nanosecond < kNanosecondsPerSecond;
    const bool zone = time.TimeZone == EFI_UNSPECIFIED_TIMEZONE ||
                      (time.TimeZone >= -kMinutesPerDay && time.TimeZone <= kMinutesPerDay);
    return date && timeOfDay && zone &&
           (time.Daylight & ~(EFI_TIME_ADJUST_DAYLIGHT | EFI_TIME_IN_DAYLIGHT)) == 0;
}

// The clock may tick between two registers, but not without the seconds showing it.
Result<EFI_TIME> ReadClock()
{
    constexpr int kMostTries = 10;
    for (int i = 0; i < kMostTries; i++) {
        const uint8_t second = ReadCmosByte(kCmosSecond);
        const EFI_TIME time = ReadOnce();
        if (ReadCmosByte(kCmosSecond) == second && IsValidTime(time))
            return time;
    }
    return EFI_DEVICE_ERROR;
}

void WriteClock(const EFI_TIME& validTime)
{
    const uint8_t control = (ReadCmosByte(kCmosControl) | kCmos24Hours) & ~kCmosSetting;
    const auto write = [control](CMOS_CLOCK_REGISTER index, unsigned value) {
        WriteCmosByte(index, Encode(value, control));
    };

    WriteCmosByte(kCmosControl, control | kCmosSetting);
    write(kCmosCentury, validTime.Year / 100);
    write(kCmosYear, validTime.Year % 100);
    write(kCmosMonth, validTime.Month);
    write(kCmosDay, validTime.Day);
    write(kCmosHour, validTime.Hour);
    write(kCmosMinute, validTime.Minute);
    write(kCmosSecond, validTime.Second);
    WriteCmosByte(kCmosControl, control);
}

} // namespace standin::runtime
