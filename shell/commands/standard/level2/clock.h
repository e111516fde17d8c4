// What the commands that read and set the clock share.
#pragma once

#include <limits>

#include "base/calendar.h"
#include "shell/commands/standard/level2/commands.h"
#include "shell/support/number_text.h"

namespace shell::level2 {

// The name by which users ask for a time without a zone.
constexpr char16_t kLocalZoneName[] = u"_local";

// Reports its failure, which is EFI_DEVICE_ERROR.
Result<EFI_TIME> ReadClock(const Call& call);

// Digits and between `fewest` and `most` separators, with a digit first.
bool TextIsSeparatedNumber(WideView text, char16_t separator, size_t fewest, size_t most);

// Takes a number and its separator off the text. It fails when the number is empty or too large.
template <typename NUMBER>
Result<NUMBER> TakeNumber(WideView& text, char16_t separator)
{
    const uint64_t value = TRY(ConvertNumberText(TakeField(text, separator)));
    TRY(Require(value <= std::numeric_limits<NUMBER>::max(), EFI_INVALID_PARAMETER));
    return static_cast<NUMBER>(value);
}

// As people write it: EFI_TIME counts the minutes west of Greenwich, they count east.
struct UTC_OFFSET {
    const char16_t* Sign;
    int Hours;
    int Minutes;
};

UTC_OFFSET OffsetOfZone(int16_t zone);

// The same instant in `zone`. A time stays as it is when it has no zone or no date, or `zone` is
// none.
EFI_TIME ConvertTimeToZone(EFI_TIME time, int16_t zone);

} // namespace shell::level2
