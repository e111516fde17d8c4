// pause: holds a script until a key is pressed.
#include "shell/commands/standard/level3/commands.h"
#include "shell/core/script_stack.h"
#include "shell/support/prompt.h"

namespace shell::level3 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-q"}};

EFI_STATUS RequireScript(const Call& call)
{
    return gShellProtocol->BatchIsActive() ? EFI_SUCCESS
                                           : call.Fail(EFI_UNSUPPORTED, Msg::OnlyInScript);
}

EFI_STATUS Pause(const Call& call)
{
    const Result<PROMPT_ANSWER> answer =
        call.FlagPresent(u"-q") ? PromptForAnswer(PromptQuitContinue)
                                : PromptForAnswerById(PromptQuitContinue, Msg::PausePrompt);
    if (answer && *answer != AnswerQuit)
        return EFI_SUCCESS;
    ToggleExitRequest(true, 0);
    return EFI_ABORTED;
}

} // namespace

const COMMAND kPause = {
    .Name = u"pause",
    .Help = Msg::PauseHelp,
    .Options = kOptions,
    .MostOperands = 0,
    .Precondition = RequireScript,
    .Run = Pause,
};

} // namespace shell::level3
