// date: shows or sets the clock's date.
#include "shell/commands/standard/level2/clock.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-sfo"}};

// A year of two digits means one of the hundred from this one on.
constexpr uint16_t kFirstShortYear = 1998;
constexpr uint16_t kCentury = 100;

EFI_STATUS SetDateFromText(EFI_TIME now, WideView text)
{
    TRY(Require(TextIsSeparatedNumber(text, u'/', 2, 2), EFI_INVALID_PARAMETER));
    now.Month = TRY(TakeNumber<uint8_t>(text, u'/'));
    now.Day = TRY(TakeNumber<uint8_t>(text, u'/'));
    now.Year = TRY(TakeNumber<uint16_t>(text, u'/'));
    if (now.Year < kCentury) {
        while (now.Year < kFirstShortYear)
            now.Year += kCentury;
    }
    return gRuntimeServices->SetTime(&now);
}

EFI_STATUS Date(const Call& call)
{
    const EFI_TIME now = TRY(ReadClock(call));
    if (const char16_t* text = call.Operand(0))
        return IsError(SetDateFromText(now, text)) ? call.InvalidArgument(text) : EFI_SUCCESS;

    if (call.FlagPresent(u"-sfo")) {
        call.Report(Msg::SfoHeader);
        Print(Msg::SfoDate, now.Day, now.Month, now.Year);
    } else {
        Print(Msg::Date, now.Month, now.Day, now.Year);
    }
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kDate = {
    .Name = u"date",
    .Help = Msg::DateHelp,
    .Options = kOptions,
    .MostOperands = 1,
    .Run = Date,
};

} // namespace shell::level2
