// The shell's own command line.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

constexpr uint64_t kDefaultStartupDelay = 5;

struct SHELL_STARTUP_OPTIONS {
    bool Startup = false; // run startup.nsh, even in place of the line to run
    bool NoStartup = false;
    bool NoConsoleOut = false;
    bool NoConsoleIn = false;
    bool NoInterrupt = false;
    bool NoMap = false;
    bool NoVersion = false;
    bool Exit = false;
    bool NoNest = false;
    uint64_t StartupDelay = kDefaultStartupDelay; // in seconds
    WideString LineToRun; // the first argument that is no option, and all behind it
};

// Names an unknown option on the console, and gives EFI_INVALID_PARAMETER.
Result<SHELL_STARTUP_OPTIONS> ParseStartupOptions(std::span<char16_t* const> arguments);

} // namespace shell
