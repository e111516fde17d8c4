#include "standin/runtime/clock.h"

#include "base/calendar.h"
#include "base/cmos.h"
#include "base/memory.h"

namespace standin::runtime {
namespace {

enum CLOCK_REGISTER : uint8_t {
    kSecond = 0x00,
    kMinute = 0x02,
    kHour = 0x04,
    kDay = 0x07,
    kMonth = 0x08,
    kYear = 0x09,
    kControl = 0x0B,
    kCentury = 0x32,
};

// Bits of the control register. An operating system may have changed the format.
constexpr uint8_t k24Hours = 0x02;
constexpr uint8_t kBinary = 0x04;
constexpr uint8_t kStopped = 0x80;

constexpr uint8_t kAfternoon = 0x80; // of the hour, on a 12-hour clock

constexpr uint16_t kFirstYear = 1900;
constexpr uint16_t kLastYear = 9999;
constexpr uint32_t kNanosecondsPerSecond = 1'000'000'000;

uint8_t Decode(uint8_t value, uint8_t control)
{
    return (control & kBinary) != 0 ? value : value / 16 * 10 + value % 16;
}

uint8_t Encode(unsigned value, uint8_t control)
{
    return (control & kBinary) != 0 ? value : value / 10 * 16 + value % 10;
}

uint8_t ReadHour(uint8_t control)
{
    const uint8_t stored = ReadCmosByte(kHour);
    const uint8_t hour = Decode(stored & ~kAfternoon, control);
    return (control & k24Hours) != 0 ? hour : hour % 12 + ((stored & kAfternoon) != 0 ? 12 : 0);
}

EFI_TIME ReadOnce()
{
    const uint8_t control = ReadCmosByte(kControl);
    const auto read = [control](CLOCK_REGISTER index) {
        return Decode(ReadCmosByte(index), control);
    };
    return {
        .Year = static_cast<uint16_t>(read(kCentury) * 100 + read(kYear)),
        .Month = read(kMonth),
        .Day = read(kDay),
        .Hour = ReadHour(control),
        .Minute = read(kMinute),
        .Second = read(kSecond),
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
        const uint8_t second = ReadCmosByte(kSecond);
        const EFI_TIME time = ReadOnce();
        if (ReadCmosByte(kSecond) == second && IsValidTime(time))
            return time;
    }
    return EFI_DEVICE_ERROR;
}

void WriteClock(const EFI_TIME& validTime)
{
    const uint8_t control = (ReadCmosByte(kControl) | k24Hours) & ~kStopped;
    const auto write = [control](CLOCK_REGISTER index, unsigned value) {
        WriteCmosByte(index, Encode(value, control));
    };

    WriteCmosByte(kControl, control | kStopped);
    write(kCentury, validTime.Year / 100);
    write(kYear, validTime.Year % 100);
    write(kMonth, validTime.Month);
    write(kDay, validTime.Day);
    write(kHour, validTime.Hour);
    write(kMinute, validTime.Minute);
    write(kSecond, validTime.Second);
    WriteCmosByte(kControl, control);
}

} // namespace standin::runtime
