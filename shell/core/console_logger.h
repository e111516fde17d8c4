// The text output that the shell puts in front of the console. It keeps earlier screens for the
// page keys, holds the output on CTRL-S, and stops after each screenful when page break is on.
#pragma once

#include "base/record.h"
#include "shell/core/console_replacement.h"
#include "shell/core/screen_history.h"

namespace shell {

class ConsoleLogger {
public:
    EFI_STATUS Install(size_t screenCount);

    // Lets output through again after a 'q' at the page break, and starts a new page.
    void StartCommand();

    // By half a screen.
    void ScrollUp();
    void ScrollDown();
    void StopScrolling();

    Signed<::Signature("coPD")> Signature;

private:
    EFI_STATUS Reset(bool extendedVerification);
    EFI_STATUS OutputString(const char16_t* text);
    EFI_STATUS TestString(const char16_t* text);
    EFI_STATUS QueryMode(size_t mode, size_t* columns, size_t* rows);
    EFI_STATUS SetMode(size_t mode);
    EFI_STATUS SetAttribute(size_t attribute);
    EFI_STATUS ClearScreen();
    EFI_STATUS SetCursorPosition(size_t column, size_t row);
    EFI_STATUS EnableCursor(bool visible);

    EFI_STATUS WriteThroughLogger(const char16_t* text);
    EFI_STATUS WriteWithPageBreak(WideView text);
    EFI_STATUS PageBreakPrompt();

    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL protocol_ = {};
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console_ = nullptr;
    ScreenHistory history_;
    size_t screenCount_ = 0;
    size_t rowsOnPage_ = 0;
    bool enabled_ = true;
    ConsoleReplacement<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL> replacement_;
};

} // namespace shell
