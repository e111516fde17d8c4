// exit: leaves the shell, or only the running script.
#include "shell/commands/standard/level1/commands.h"
#include "shell/core/script_stack.h"
#include "shell/support/number_text.h"

namespace shell::level1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"/b"}};

EFI_STATUS Exit(const Call& call)
{
    const char16_t* codeText = call.Operand(0);
    const Result<uint64_t> code = ConvertNumberText(codeText ? codeText : u"0");
    if (!code)
        return call.InvalidArgument(codeText);
    ToggleExitRequest(ActiveScript() && call.FlagPresent(u"/b"), *code);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kExit = {.Name = u"exit", .Help = Msg::ExitHelp, .Options = kOptions, .Run = Exit};

} // namespace shell::level1
