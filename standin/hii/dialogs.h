// The boxes that open over a form. Each gives EFI_ABORTED when the user leaves it with Esc.
#pragma once

#include "base/pool_string.h"
#include "standin/hii/screen.h"

namespace standin::hii {

struct CHOICE {
    WideString Text;
    uint64_t Value;
};

// Gives the value of the one that was chosen. There must be at least one.
Result<uint64_t> AskChoice(Screen& screen, WideView title, std::span<CHOICE> choices,
                           uint64_t current);

// Lets the user move the entries about.
EFI_STATUS AskOrder(Screen& screen, WideView title, std::span<CHOICE> entries);

struct TEXT_FIELD {
    WideString Title;
    WideString Hint;
    WideString Text;
    size_t MaxLength;
    bool Masked;
    bool Refused; // the hint stands out, because the last try did not heed it
};

// The text starts out selected: typing replaces it, and any editing key keeps it.
EFI_STATUS AskText(Screen& screen, TEXT_FIELD& field);

EFI_STATUS ShowMessage(Screen& screen, WideView title, WideView message);

} // namespace standin::hii
