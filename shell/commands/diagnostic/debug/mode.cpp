// mode: lists the console's text modes, or sets one.
#include "base/dxe/console.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/support/number_text.h"

namespace shell::debug1 {
namespace {

EFI_STATUS ListModes()
{
    const auto& state = *gSystemTable->ConOut->Mode;
    Print(Msg::ModeHeader);
    for (int32_t mode = 0; mode < state.MaxMode; mode++) {
        if (const Result<TEXT_SIZE> size = SizeOfTextMode(mode))
            Print(Msg::ModeRow, size->Columns, size->Rows, mode == state.Mode ? u'*' : u' ');
    }
    return EFI_SUCCESS;
}

EFI_STATUS SelectMode(const Call& call, TEXT_SIZE wanted)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    const std::optional<size_t> mode = FindTextMode(wanted);
    if (!mode)
        return call.Refuse(Msg::NoSuchMode);
    if (!IsError(console->SetMode(console, *mode)))
        return EFI_SUCCESS;
    call.Report(Msg::ModeNotChanged);
    return call.Refuse(Msg::NoSuchMode);
}

EFI_STATUS Mode(const Call& call)
{
    if (call.Operands().empty())
        return ListModes();
    TRY(call.ExpectOperands(2, 2));
    for (const char16_t* number : call.Operands()) {
        if (!TextIsNumber(number))
            return call.InvalidArgument(number);
    }
    return SelectMode(call, {NumberFromText(call.Operand(0)), NumberFromText(call.Operand(1))});
}

} // namespace

const COMMAND kMode = {.Name = u"mode", .Help = Msg::ModeHelp, .Run = Mode};

} // namespace shell::debug1
