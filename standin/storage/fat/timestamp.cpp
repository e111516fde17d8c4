#include "standin/storage/fat/timestamp.h"

#include <algorithm>
#include <bit>

#include "base/dxe/tables.h"

namespace standin::storage::fat {
namespace {

struct PACKED_DATE {
    uint16_t Day : 5;
    uint16_t Month : 4;
    uint16_t Years : 7; // since kFirstYear
};

struct PACKED_TIME {
    uint16_t DoubleSeconds : 5;
    uint16_t Minute : 6;
    uint16_t Hour : 5;
};

constexpr uint16_t kFirstYear = 1980;
constexpr uint16_t kLastYear = 2107;
constexpr uint32_t kNanosecondsPerHundredth = 10'000'000;

bool IsInRange(const EFI_TIME& time)
{
    return time.Month >= 1 && time.Month <= 12 && time.Day >= 1 && time.Day <= 31 &&
           time.Hour < 24 && time.Minute < 60 && time.Second < 60 &&
           time.Nanosecond < 100 * kNanosecondsPerHundredth;
}

// The start of 1980 if the clock fails.
TIMESTAMP Now()
{
    EFI_TIME time = {};
    const bool isKnown = !IsError(gRuntimeServices->GetTime(&time, nullptr)) && IsInRange(time);
    return *ToTimestamp(isKnown ? time : EFI_TIME{.Year = kFirstYear, .Month = 1, .Day = 1});
}

} // namespace

std::optional<TIMESTAMP> ToTimestamp(const EFI_TIME& time)
{
    if (!IsInRange(time))
        return std::nullopt;
    const uint16_t years = std::clamp(time.Year, kFirstYear, kLastYear) - kFirstYear;
    const uint16_t doubleSeconds = time.Second / 2;
    return TIMESTAMP{
        .Date = std::bit_cast<uint16_t>(PACKED_DATE{time.Day, time.Month, years}),
        .Time = std::bit_cast<uint16_t>(PACKED_TIME{doubleSeconds, time.Minute, time.Hour}),
        .Hundredths = static_cast<uint8_t>(time.Second % 2 * 100 +
                                           time.Nanosecond / kNanosecondsPerHundredth),
    };
}

EFI_TIME FromTimestamp(TIMESTAMP stamp)
{
    const auto date = std::bit_cast<PACKED_DATE>(stamp.Date);
    const auto clock = std::bit_cast<PACKED_TIME>(stamp.Time);
    EFI_TIME time = {.TimeZone = EFI_UNSPECIFIED_TIMEZONE};
    time.Year = kFirstYear + date.Years;
    time.Month = date.Month;
    time.Day = date.Day;
    time.Hour = clock.Hour;
    time.Minute = clock.Minute;
    time.Second = clock.DoubleSeconds * 2 + stamp.Hundredths / 100;
    time.Nanosecond = stamp.Hundredths % 100 * kNanosecondsPerHundredth;
    return IsInRange(time) ? time : EFI_TIME();
}

ENTRY NewEntry(uint8_t attributes)
{
    const TIMESTAMP now = Now();
    return {
        .Attributes = attributes,
        .CreateHundredths = now.Hundredths,
        .CreateTime = now.Time,
        .CreateDate = now.Date,
        .AccessDate = now.Date,
        .WriteTime = now.Time,
        .WriteDate = now.Date,
    };
}

void MarkWritten(ENTRY& entry)
{
    const TIMESTAMP now = Now();
    entry.WriteTime = now.Time;
    entry.WriteDate = entry.AccessDate = now.Date;
    entry.Attributes |= EFI_FILE_ARCHIVE;
}

} // namespace standin::storage::fat
