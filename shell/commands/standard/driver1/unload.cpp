// unload: removes a loaded image from memory.
#include "shell/commands/standard/driver1/commands.h"
#include "shell/support/prompt.h"
#include "shell/support/protocol_names.h"
#include "uefi/protocol/loaded_image.h"

namespace shell::driver1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-n"}, {u"-v"}, {u"-verbose"}};

EFI_STATUS Unload(const Call& call)
{
    EFI_HANDLE image = TRY(HandleOperand(call, 0));
    const size_t number = HandleToNumber(image);
    if (call.FlagPresent(u"-v") || call.FlagPresent(u"-verbose")) {
        if (const WideString details =
                DescribeProtocolOnHandle(image, gLoadedImageProtocolGuid, true))
            Print(u"%s%s", details, details.View().ends_with(u'\n') ? u"" : u"\r\n");
    }

    if (!call.FlagPresent(u"-n")) {
        Print(Msg::UnloadPrompt, number);
        const PROMPT_ANSWER answer = TRY(PromptForAnswer(PromptYesNo));
        if (answer != AnswerYes)
            return EFI_SUCCESS;
    }

    const EFI_STATUS status = gBootServices->UnloadImage(image);
    Print(Msg::HandleResult, u"Unload", number, status);
    return CommandStatusOf(status);
}

} // namespace

const COMMAND kUnload = {
    .Name = u"unload",
    .Help = Msg::UnloadHelp,
    .Options = kOptions,
    .FewestOperands = 1,
    .MostOperands = 1,
    .Run = Unload,
};

} // namespace shell::driver1
