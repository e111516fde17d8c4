#include "shell/core/console_logger.h"

#include "base/scope.h"
#include "shell/core/control_keys.h"
#include "shell/core/global_record.h"
#include "shell/core/messages.h"
#include "shell/core/shell_protocol.h"
#include "shell/support/prompt.h"

namespace shell {
namespace {

// How much of `text` it takes to bring the cursor from `column` to the next row, if it does.
std::optional<size_t> LengthToNextRow(WideView text, size_t column, size_t columns)
{
    for (size_t at = 0; at < text.size(); at++) {
        if (text[at] == u'\r')
            column = 0;
        else if (text[at] == u'\b')
            column -= column > 0 ? 1 : 0;
        else if (text[at] == u'\n' || ++column >= columns)
            return at + 1;
    }
    return std::nullopt;
}

EFI_STATUS RequireOutputAllowed()
{
    return Require(!gShell.Options.NoConsoleOut, EFI_UNSUPPORTED);
}

} // namespace

EFI_STATUS ConsoleLogger::Install(size_t screenCount)
{
    constexpr auto kSelf = &ConsoleLogger::protocol_;
    console_ = gSystemTable->ConOut;
    screenCount_ = screenCount;
    protocol_ = {
        .Reset = Forward<kSelf, &ConsoleLogger::Reset>,
        .OutputString = Forward<kSelf, &ConsoleLogger::OutputString>,
        .TestString = Forward<kSelf, &ConsoleLogger::TestString>,
        .QueryMode = Forward<kSelf, &ConsoleLogger::QueryMode>,
        .SetMode = Forward<kSelf, &ConsoleLogger::SetMode>,
        .SetAttribute = Forward<kSelf, &ConsoleLogger::SetAttribute>,
        .ClearScreen = Forward<kSelf, &ConsoleLogger::ClearScreen>,
        .SetCursorPosition = Forward<kSelf, &ConsoleLogger::SetCursorPosition>,
        .EnableCursor = Forward<kSelf, &ConsoleLogger::EnableCursor>,
        .Mode = console_->Mode,
    };
    TRY(history_.Resize(*console_, screenCount_));
    return replacement_.Install(kConsoleOut, protocol_, gImageHandle);
}

void ConsoleLogger::StartCommand()
{
    enabled_ = true;
    rowsOnPage_ = 0;
}

void ConsoleLogger::ScrollUp()
{
    history_.ScrollTo(*console_, history_.RowsScrolledBack() + history_.Rows() / 2);
}

void ConsoleLogger::ScrollDown()
{
    const size_t back = history_.RowsScrolledBack();
    history_.ScrollTo(*console_, back - std::min(back, history_.Rows() / 2));
}

void ConsoleLogger::StopScrolling()
{
    history_.ScrollTo(*console_, 0);
}

EFI_STATUS ConsoleLogger::Reset(bool extendedVerification)
{
    TRY(console_->Reset(console_, extendedVerification));
    return history_.Resize(*console_, screenCount_);
}

EFI_STATUS ConsoleLogger::OutputString(const char16_t* text)
{
    TRY(RequireOutputAllowed());
    TRY(Require(text != nullptr, EFI_INVALID_PARAMETER));
    WaitWhileOutputIsPaused();
    TRY(Require(enabled_, EFI_DEVICE_ERROR));
    return gShell.PageBreak ? WriteWithPageBreak(text) : WriteThroughLogger(text);
}

EFI_STATUS ConsoleLogger::TestString(const char16_t* text)
{
    return console_->TestString(console_, text);
}

EFI_STATUS ConsoleLogger::QueryMode(size_t mode, size_t* columns, size_t* rows)
{
    return console_->QueryMode(console_, mode, columns, rows);
}

EFI_STATUS ConsoleLogger::SetMode(size_t mode)
{
    TRY(console_->SetMode(console_, mode));
    protocol_.Mode = console_->Mode;
    TRY(history_.Resize(*console_, screenCount_));
    ClearScreen();
    return EFI_SUCCESS;
}

EFI_STATUS ConsoleLogger::SetAttribute(size_t attribute)
{
    TRY(console_->SetAttribute(console_, attribute));
    history_.SetAttribute(attribute);
    return EFI_SUCCESS;
}

EFI_STATUS ConsoleLogger::ClearScreen()
{
    TRY(RequireOutputAllowed());
    TRY(console_->ClearScreen(console_));
    history_.ClearLiveScreen();
    return EFI_SUCCESS;
}

EFI_STATUS ConsoleLogger::SetCursorPosition(size_t column, size_t row)
{
    TRY(RequireOutputAllowed());
    TRY(console_->SetCursorPosition(console_, column, row));
    history_.SetCursor(column, row);
    return EFI_SUCCESS;
}

EFI_STATUS ConsoleLogger::EnableCursor(bool visible)
{
    TRY(console_->EnableCursor(console_, visible));
    history_.ShowCursor(visible);
    return EFI_SUCCESS;
}

EFI_STATUS ConsoleLogger::WriteThroughLogger(const char16_t* text)
{
    TRY(console_->OutputString(console_, text));
    history_.Append(text);
    return EFI_SUCCESS;
}

// `text` is terminated.
EFI_STATUS ConsoleLogger::WriteWithPageBreak(WideView text)
{
    while (const auto length =
               LengthToNextRow(text, console_->Mode->CursorColumn, history_.Columns())) {
        const WideString row = TRY(Allocated(WideString(text.substr(0, *length))));
        TRY(WriteThroughLogger(row.CStr()));
        text.remove_prefix(*length);
        if (++rowsOnPage_ >= history_.Rows() - 1 && IsError(PageBreakPrompt()))
            return EFI_DEVICE_ERROR;
    }
    return WriteThroughLogger(text.data());
}

EFI_STATUS ConsoleLogger::PageBreakPrompt()
{
    const ScopedValue noBreakInPrompt(gShell.PageBreak, false);
    const PROMPT_ANSWER answer =
        TRY(PromptForAnswerById(PromptQuitContinue, core::Msg::PressEnterOrQuit));
    if (answer == AnswerQuit) {
        enabled_ = false;
        SignalExecutionBreak();
        return EFI_DEVICE_ERROR;
    }
    rowsOnPage_ = 0;
    return EFI_SUCCESS;
}

} // namespace shell
