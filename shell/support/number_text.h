// Numbers as users type them: "12" is twelve, "0x12" and "1f" are hexadecimal.
#pragma once

#include "base/result.h"
#include "base/text.h"

namespace shell {

struct NUMBER_SYNTAX {
    bool Hex = false;         // hexadecimal even without "0x"
    bool StopAtSpace = false; // a blank ends the number
    bool TimeValue = false;   // TextLooksNumeric only: colons may stand between the digits
};

// One leading '-' is allowed.
bool TextLooksNumeric(WideView text, NUMBER_SYNTAX syntax = {});

// EFI_INVALID_PARAMETER for what is no number, EFI_DEVICE_ERROR beyond 64 bits. A number behind a
// '-' is accepted and reads as 0, so callers that want a sign take it off first.
Result<uint64_t> ConvertNumberText(WideView text, NUMBER_SYNTAX syntax = {});

bool TextIsNumber(WideView text, NUMBER_SYNTAX syntax = {});

// Up to the first blank; all ones for every failure.
uint64_t NumberFromText(WideView text);

// The digits at the start of the text, behind any blanks and tabs.
Result<uint64_t> HexTextToUint64(WideView text);
Result<uint64_t> DecimalTextToUint64(WideView text);

} // namespace shell
