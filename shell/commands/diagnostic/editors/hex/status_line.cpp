/*
 * Keeps the status bar's message in one shared string, replaced by each new message and handed out
 * as a view, and blanks console rows that callers count from 1.
 */
#include "base/dxe/tables.h"
#include "shell/commands/diagnostic/editors/hex/draw.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {

constinit WideString gStatusMessage;

EFI_STATUS StatusBarSetMessage(WideView text)
{
    gStatusMessage = WideString(text);
    return gStatusMessage ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

WideView StatusBarMessage()
{
    return gStatusMessage;
}

void EditorBlankRow(size_t row, size_t lastColumn, size_t lastRow)
{
    char16_t blanks[200];
    // The last row stops one column short, as filling the console's bottom right cell can scroll
    // the screen.
    const size_t count = std::min<size_t>(row == lastRow ? lastColumn - 1 : lastColumn, 199);
    for (size_t index = 0; index < count; index++)
        blanks[index] = u' ';
    blanks[count] = 0;
    gSystemTable->ConOut->SetCursorPosition(gSystemTable->ConOut, 0, row - 1);
    gSystemTable->ConOut->OutputString(gSystemTable->ConOut, blanks);
}

} // namespace shell::debug1
