// time: shows or sets the clock's time of day, zone and daylight saving.
#include "shell/commands/standard/level2/clock.h"
#include "shell/support/collation.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-d", OptionKindValue}, {u"-tz", OptionKindValue}};

// By the value of EFI_TIME's Daylight.
constexpr Msg kDaylightTexts[] = {Msg::DaylightNotAffected, Msg::DaylightAffected,
                                  Msg::DaylightAdjusted, Msg::DaylightAffectedAndAdjusted};

EFI_STATUS Show(const Call& call, const EFI_TIME& now)
{
    const UTC_OFFSET offset = OffsetOfZone(now.TimeZone);
    Print(now.TimeZone == EFI_UNSPECIFIED_TIMEZONE ? Msg::LocalTime : Msg::TimeInZone, now.Hour,
          now.Minute, now.Second, offset.Sign, offset.Hours, offset.Minutes);
    if (!call.FlagPresent(u"-d"))
        Print(Msg::LineEnd);
    else if (now.Daylight < std::size(kDaylightTexts))
        Print(kDaylightTexts[now.Daylight]);
    else
        call.Report(Msg::IncorrectValue, u"gRT->GetTime", u"TheTime.Daylight", now.Daylight);
    return EFI_SUCCESS;
}

// The user counts the minutes east of Greenwich.
Result<int16_t> ZoneOf(const Call& call, int16_t unchanged)
{
    const char16_t* text = TRY(call.CheckedFlagValue(u"-tz"));
    if (!text)
        return unchanged;
    if (NamesEqual(text, kLocalZoneName))
        return EFI_UNSPECIFIED_TIMEZONE;

    const bool west = *text == u'-';
    text += west || *text == u'+' ? 1 : 0;
    const uint64_t minutes = *text == u'-' ? UINT64_MAX : NumberFromText(text);
    if (!west && minutes == EFI_UNSPECIFIED_TIMEZONE)
        return EFI_UNSPECIFIED_TIMEZONE;
    if (minutes > kMinutesPerDay)
        return call.Refuse(Msg::BadValue, text, u"-tz");
    return static_cast<int16_t>(west ? minutes : -minutes);
}

Result<uint8_t> DaylightOf(const Call& call, uint8_t unchanged)
{
    const char16_t* text = call.FlagValue(u"-d");
    if (!text)
        return unchanged;
    // A time cannot be adjusted for daylight saving unless it is affected by it.
    const uint64_t value = NumberFromText(text);
    if (*text == u'-' || value >= std::size(kDaylightTexts) || value == EFI_TIME_IN_DAYLIGHT)
        return call.Refuse(Msg::BadValue, text, u"-d");
    return static_cast<uint8_t>(value);
}

EFI_STATUS SetTimeFromText(EFI_TIME now, WideView text)
{
    TRY(Require(TextIsSeparatedNumber(text, u':', 1, 2), EFI_INVALID_PARAMETER));
    now.Hour = TRY(TakeNumber<uint8_t>(text, u':'));
    now.Minute = TRY(TakeNumber<uint8_t>(text, u':'));
    now.Second = TRY(text.empty() ? uint8_t{0} : TakeNumber<uint8_t>(text, u':'));
    return gRuntimeServices->SetTime(&now);
}

EFI_STATUS Time(const Call& call)
{
    EFI_TIME now = TRY(ReadClock(call));
    const char16_t* text = call.Operand(0);
    if (call.FlagPresent(u"-d") ? !call.FlagValue(u"-d") : !text && !call.FlagPresent(u"-tz"))
        return Show(call, now);

    // Both complain before either ends the command.
    const Result<int16_t> zone = ZoneOf(call, now.TimeZone);
    now.Daylight = TRY(DaylightOf(call, now.Daylight));
    now.TimeZone = TRY(zone);
    const EFI_STATUS status = text ? SetTimeFromText(now, text) : gRuntimeServices->SetTime(&now);
    return IsError(status) ? call.InvalidArgument(ViewOf(text)) : EFI_SUCCESS;
}

} // namespace

const COMMAND kTime = {
    .Name = u"time",
    .Help = Msg::TimeHelp,
    .Options = kOptions,
    .Rules = {.NumbersAreValues = true},
    .MostOperands = 1,
    .Run = Time,
};

} // namespace shell::level2
