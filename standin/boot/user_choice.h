// The user's chance to step in before the boot: the time-out, the setup keys and "Key####".
#pragma once

#include "bootmanager/options/load_option.h"

namespace standin::selection {

// From here on a key counts, even with a time-out of 0.
void WatchForHotKeys();

struct USER_CHOICE {
    bool FrontPage = false;
    std::optional<boot::LOAD_OPTION_RECORD> Option;
};

// Counts the time-out down, which Enter cuts short, and stops watching.
USER_CHOICE AwaitUserChoice();

} // namespace standin::selection
