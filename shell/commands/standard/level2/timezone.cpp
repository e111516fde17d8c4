// timezone: shows, lists or sets the clock's zone.
#include "shell/commands/standard/level2/clock.h"
#include "shell/support/collation.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-l"}, {u"-f"}, {u"-s", OptionKindTimeValue}};

struct TIME_ZONE_ROW {
    int16_t Minutes; // as in EFI_TIME
    Msg Line;
};

constexpr TIME_ZONE_ROW kTimeZoneTable[] = {
    {720, Msg::ZoneWest1200},  {660, Msg::ZoneWest1100},
    {600, Msg::ZoneWest1000},  {540, Msg::ZoneWest0900},
    {480, Msg::ZoneWest0800},  {420, Msg::ZoneWest0700},
    {360, Msg::ZoneWest0600},  {300, Msg::ZoneWest0500},
    {270, Msg::ZoneWest0430},  {240, Msg::ZoneWest0400},
    {210, Msg::ZoneWest0330},  {180, Msg::ZoneWest0300},
    {120, Msg::ZoneWest0200},  {60, Msg::ZoneWest0100},
    {0, Msg::ZoneUtc},         {-60, Msg::ZoneEast0100},
    {-120, Msg::ZoneEast0200}, {-180, Msg::ZoneEast0300},
    {-210, Msg::ZoneEast0330}, {-240, Msg::ZoneEast0400},
    {-270, Msg::ZoneEast0430}, {-300, Msg::ZoneEast0500},
    {-330, Msg::ZoneEast0530}, {-345, Msg::ZoneEast0545},
    {-360, Msg::ZoneEast0600}, {-390, Msg::ZoneEast0630},
    {-420, Msg::ZoneEast0700}, {-480, Msg::ZoneEast0800},
    {-540, Msg::ZoneEast0900}, {-570, Msg::ZoneEast0930},
    {-600, Msg::ZoneEast1000}, {-660, Msg::ZoneEast1100},
    {-720, Msg::ZoneEast1200}, {-780, Msg::ZoneEast1300},
    {-840, Msg::ZoneEast1400}, {EFI_UNSPECIFIED_TIMEZONE, Msg::ZoneLocal},
};

const TIME_ZONE_ROW* FindZone(int minutes)
{
    for (const TIME_ZONE_ROW& row : kTimeZoneTable) {
        if (row.Minutes == minutes)
            return &row;
    }
    return nullptr;
}

Result<int> ZoneFromText(const char16_t* typed)
{
    if (NamesEqual(typed, kLocalZoneName))
        return EFI_UNSPECIFIED_TIMEZONE;
    const bool west = *typed == u'-';
    WideView text = west ? typed + 1 : typed;
    TRY(Require(TextIsSeparatedNumber(text, u':', 1, 1), EFI_INVALID_PARAMETER));
    const int hours = TRY(TakeNumber<uint8_t>(text, u':'));
    const int minutes = TRY(text.empty() ? uint8_t{0} : TakeNumber<uint8_t>(text, u':'));
    return (hours * kMinutesPerHour + minutes) * (west ? 1 : -1);
}

EFI_STATUS SetTimeZoneFromText(EFI_TIME now, const char16_t* text)
{
    const int minutes = TRY(ZoneFromText(text));
    const TIME_ZONE_ROW* row = TRY(Require(FindZone(minutes), EFI_INVALID_PARAMETER));
    now.TimeZone = row->Minutes;
    return gRuntimeServices->SetTime(&now);
}

EFI_STATUS Set(const Call& call)
{
    if (call.FlagPresent(u"-l") || call.FlagPresent(u"-f"))
        return call.InvalidArgument(u"-l or -f");
    const char16_t* text = call.FlagValue(u"-s");
    if (!text)
        return call.Refuse(Msg::MissingValue, u"-s");
    const EFI_TIME now = TRY(ReadClock(call));
    return IsError(SetTimeZoneFromText(now, text)) ? call.InvalidArgument(text) : EFI_SUCCESS;
}

void Show(int16_t zone, bool inFull)
{
    if (const TIME_ZONE_ROW* row = FindZone(zone); row && inFull) {
        Print(row->Line);
    } else if (zone == EFI_UNSPECIFIED_TIMEZONE) {
        Print(Msg::LocalZone);
    } else {
        const UTC_OFFSET offset = OffsetOfZone(zone);
        Print(Msg::ZoneOffset, offset.Sign, offset.Hours, offset.Minutes);
        if (inFull)
            Print(Msg::UnknownZone);
    }
}

EFI_STATUS Timezone(const Call& call)
{
    if (call.FlagPresent(u"-s"))
        return Set(call);
    if (call.FlagPresent(u"-l")) {
        for (const TIME_ZONE_ROW& row : kTimeZoneTable)
            Print(row.Line);
        return EFI_SUCCESS;
    }
    const EFI_TIME now = TRY(ReadClock(call));
    Show(now.TimeZone, call.FlagPresent(u"-f"));
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kTimezone = {
    .Name = u"timezone",
    .Help = Msg::TimezoneHelp,
    .Options = kOptions,
    .Rules = {.NumbersAreValues = true},
    .MostOperands = 0,
    .Run = Timezone,
};

} // namespace shell::level2
