// cls: clears the screen, perhaps in new colours.
#include "shell/commands/standard/level3/commands.h"
#include "shell/support/number_text.h"

namespace shell::level3 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-sfo"}};

Result<size_t> ReadColour(const Call& call, WideView text, size_t maxDigits, size_t highest)
{
    if (text.empty() || text.size() > maxDigits || !CharIsDecimalDigit(text[0]) ||
        NumberFromText(text) > highest)
        return call.InvalidArgument(text);
    return NumberFromText(text);
}

EFI_STATUS Cls(const Call& call)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    const size_t attribute = console->Mode->Attribute;
    if (call.FlagPresent(u"-sfo")) {
        TRY(call.ExpectOperands(0, 0));
        call.Report(Msg::SfoHeader);
        Print(Msg::SfoAttribute, attribute, ForegroundOf(attribute), BackgroundOf(attribute));
        return EFI_SUCCESS;
    }

    if (call.Operand(0)) {
        const size_t background = TRY(ReadColour(call, call.Operand(0), 1, EFI_LIGHTGRAY));
        size_t foreground = ForegroundOf(attribute);
        if (call.Operand(1))
            foreground = TRY(ReadColour(call, call.Operand(1), 2, EFI_WHITE));
        console->SetAttribute(console, TextAttribute(foreground, background));
    }
    console->ClearScreen(console);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kCls = {
    .Name = u"cls",
    .Help = Msg::ClsHelp,
    .Options = kOptions,
    .MostOperands = 2,
    .Run = Cls,
};

} // namespace shell::level3
