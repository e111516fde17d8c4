// Wide texts as GoogleTest can print them, and the options that the tests of words parse with.
#pragma once

#include <string>

#include "base/pool_string.h"
#include "shell/support/arguments.h"
#include "tests/support/fake_firmware.h"

inline std::string Plain(WideView text)
{
    return {text.begin(), text.end()};
}

inline constexpr shell::OPTION_TABLE_ROW kWordOptions[] = {
    {u"-r"},
    {u"-a", shell::OptionKindPrefix},
    {u"-l", shell::OptionKindValue},
    {u"-2", shell::OptionKindTwoValues},
    {u"-m", shell::OptionKindRestOfLine},
    {u"-s", shell::OptionKindTimeValue},
};
