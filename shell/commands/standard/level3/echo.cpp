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
    // A print that fails, for want of memory or of its output, is what echo failed at.
    if (call.Operands().empty())
        return Print(ScriptEchoIsOn() ? Msg::EchoIsOn : Msg::EchoIsOff);

    WideString line(call.Operand(0));
    for (const char16_t* word : call.Operands().subspan(1))
        line.Append(u' ').Append(word);
    if (!line)
        return call.OutOfMemory();
    return Print(u"%s\r\n", line);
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
