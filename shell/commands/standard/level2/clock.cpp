#include "shell/commands/standard/level2/clock.h"

namespace shell::level2 {
namespace {

void GoToNextDay(EFI_TIME& time)
{
    if (time.Day++ < DaysInMonth(time.Year, time.Month))
        return;
    time.Day = 1;
    if (time.Month++ == kMonthsPerYear) {
        time.Month = 1;
        time.Year++;
    }
}

void GoToPreviousDay(EFI_TIME& time)
{
    if (time.Day-- > 1)
        return;
    if (time.Month-- == 1) {
        time.Month = kMonthsPerYear;
        time.Year--;
    }
    time.Day = DaysInMonth(time.Year, time.Month);
}

} // namespace

Result<EFI_TIME> ReadClock(const Call& call)
{
    EFI_TIME now = {};
    if (const EFI_STATUS status = gRuntimeServices->GetTime(&now, nullptr); IsError(status))
        return call.Fail(EFI_DEVICE_ERROR, Msg::ServiceFailed, u"gRT->GetTime", status);
    return now;
}

bool TextIsSeparatedNumber(WideView text, char16_t separator, size_t fewest, size_t most)
{
    const size_t separators = std::count(text.begin(), text.end(), separator);
    const size_t digits = std::count_if(text.begin(), text.end(), CharIsDecimalDigit);
    return !text.empty() && text.front() != separator && digits + separators == text.size() &&
           separators >= fewest && separators <= most;
}

UTC_OFFSET OffsetOfZone(int16_t zone)
{
    const int minutes = zone < 0 ? -zone : zone;
    return {zone > 0 ? u"-" : u"+", minutes / kMinutesPerHour, minutes % kMinutesPerHour};
}

EFI_TIME ConvertTimeToZone(EFI_TIME time, int16_t zone)
{
    if (zone == EFI_UNSPECIFIED_TIMEZONE || time.TimeZone == EFI_UNSPECIFIED_TIMEZONE ||
        time.Month < 1 || time.Month > kMonthsPerYear)
        return time;
    int minutes = time.Hour * kMinutesPerHour + time.Minute + time.TimeZone - zone;
    for (; minutes < 0; minutes += kMinutesPerDay)
        GoToPreviousDay(time);
    for (; minutes >= kMinutesPerDay; minutes -= kMinutesPerDay)
        GoToNextDay(time);
    time.Hour = minutes / kMinutesPerHour;
    time.Minute = minutes % kMinutesPerHour;
    return time;
}

} // namespace shell::level2
