// mode: lists the console's text modes, or sets one.
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/support/number_text.h"

namespace shell::debug1 {
namespace {

struct SCREEN_SIZE {
    size_t Columns;
    size_t Rows;

    bool operator==(const SCREEN_SIZE&) const = default;
};

std::optional<SCREEN_SIZE> SizeOfMode(int32_t mode)
{
    SCREEN_SIZE size = {};
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    if (IsError(console->QueryMode(console, mode, &size.Columns, &size.Rows)))
        return std::nullopt;
    return size;
}

EFI_STATUS ListModes()
{
    const auto& state = *gSystemTable->ConOut->Mode;
    Print(Msg::ModeHeader);
    for (int32_t mode = 0; mode < state.MaxMode; mode++) {
        if (const auto size = SizeOfMode(mode))
            Print(Msg::ModeRow, size->Columns, size->Rows, mode == state.Mode ? u'*' : u' ');
    }
    return EFI_SUCCESS;
}

EFI_STATUS SelectMode(const Call& call, SCREEN_SIZE wanted)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    for (int32_t mode = 0; mode < console->Mode->MaxMode; mode++) {
        if (SizeOfMode(mode) != wanted)
            continue;
        if (!IsError(console->SetMode(console, mode)))
            return EFI_SUCCESS;
        call.Report(Msg::ModeNotChanged);
        break;
    }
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
