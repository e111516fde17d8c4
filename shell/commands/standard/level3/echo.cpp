// echo: prints its arguments, or switches the echo of script lines.
#include "shell/commands/standard/level3/commands.h"
#include "shell/core/script_stack.h"

namespace shell::level3 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-on"}, {u"-off"}};

EFI_STATUS Echo(const Call& call)
{
    if (call.FlagPresent(u"-on") || call.FlagPresent(u"-off")) {
        SetScriptEcho(call.FlagPresent(u"-on"));
        return EFI_SUCCESS;
    }
    if (call.Operands().empty()) {
        Print(ScriptEchoIsOn() ? Msg::EchoIsOn : Msg::EchoIsOff);
        return EFI_SUCCESS;
    }

    WideString line(call.Operand(0));
    for (const char16_t* word : call.Operands().subspan(1))
        line.Append(u' ').Append(word);
    if (!line)
        return call.OutOfMemory();
    Print(u"%s\r\n", line);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kEcho = {
    .Name = u"echo",
    .Help = Msg::EchoHelp,
    .Options = kOptions,
    .Rules = {.NumbersAreValues = true},
    .IgnoresHelpFlag = true,
    .CanAffectLastError = false,
    .Run = Echo,
};

} // namespace shell::level3
