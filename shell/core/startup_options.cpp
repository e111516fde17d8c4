#include "shell/core/startup_options.h"

#include "shell/core/command_line.h"
#include "shell/core/messages.h"
#include "shell/support/collation.h"
#include "shell/support/number_text.h"
#include "shell/support/print.h"

namespace shell {
namespace {

struct SWITCH {
    const char16_t* Name;
    bool SHELL_STARTUP_OPTIONS::*Flag;
};

constexpr SWITCH kSwitches[] = {
    {u"-startup", &SHELL_STARTUP_OPTIONS::Startup},
    {u"-nostartup", &SHELL_STARTUP_OPTIONS::NoStartup},
    {u"-noconsoleout", &SHELL_STARTUP_OPTIONS::NoConsoleOut},
    {u"-noconsolein", &SHELL_STARTUP_OPTIONS::NoConsoleIn},
    {u"-nointerrupt", &SHELL_STARTUP_OPTIONS::NoInterrupt},
    {u"-nomap", &SHELL_STARTUP_OPTIONS::NoMap},
    {u"-noversion", &SHELL_STARTUP_OPTIONS::NoVersion},
    {u"-exit", &SHELL_STARTUP_OPTIONS::Exit},
    {u"-nonest", &SHELL_STARTUP_OPTIONS::NoNest},
};

const SWITCH* FindSwitch(const char16_t* argument)
{
    for (const SWITCH& candidate : kSwitches) {
        if (NamesEqual(argument, candidate.Name))
            return &candidate;
    }
    return nullptr;
}

// The seconds that the first of the arguments gives, as "3" or ":3".
Result<uint64_t> ReadDelay(std::span<char16_t* const> arguments)
{
    TRY(Require(!arguments.empty(), EFI_NOT_FOUND));
    const WideView text = arguments.front();
    return ConvertNumberText(text.substr(text.starts_with(u':') ? 1 : 0));
}

WideString JoinArguments(std::span<char16_t* const> arguments)
{
    WideString line;
    for (const char16_t* argument : arguments)
        line.Append(line.IsEmpty() ? u"" : u" ").Append(QuotedIfBlank(argument));
    return line;
}

} // namespace

Result<SHELL_STARTUP_OPTIONS> ParseStartupOptions(std::span<char16_t* const> arguments)
{
    SHELL_STARTUP_OPTIONS options;
    for (size_t index = 0; index < arguments.size(); index++) {
        const char16_t* argument = arguments[index];
        if (const SWITCH* found = FindSwitch(argument)) {
            options.*found->Flag = true;
        } else if (NamesEqual(argument, u"-delay")) {
            if (const Result<uint64_t> delay = ReadDelay(arguments.subspan(index + 1))) {
                options.StartupDelay = *delay;
                index++;
            }
        } else if (argument[0] == u'-') {
            Print(core::Msg::IncorrectArgument, argument);
            return EFI_INVALID_PARAMETER;
        } else if (index > 0) { // the first may be the image's name
            options.LineToRun = TRY(Allocated(JoinArguments(arguments.subspan(index))));
            options.NoStartup = true;
            break;
        }
    }
    if (options.NoInterrupt)
        options.StartupDelay = 0;
    return options;
}

} // namespace shell
