// The title bar on the top row, and the bottom row's status bar and prompt bar, which the two
// editors share. Each bar is set up when an editor starts and freed when it ends.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"
#include "shell/commands/diagnostic/debug/messages.h"

namespace shell::debug1 {

// What the title bar shows beside the editor's title.
enum TITLE_KIND : uint32_t {
    TitleNothing = 0,
    TitleAscii = 1,
    TitleUnicode = 2,
    TitleDisk = 3,   // with Offset and Size
    TitleMemory = 4, // the same
};

struct TITLE {
    const char16_t* FileName = nullptr; // only its last element is shown; null shows none
    uint32_t Kind = TitleNothing;
    bool ReadOnly = false;
    bool Modified = false;
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

EFI_STATUS TitleBarSetText(WideView title);
void TitleBarFree();
void TitleBarDraw(const TITLE& title);

// A message stays until a redraw is requested after it was drawn. The editors request one for
// every key, so it goes with the next key, and the key's own message can take its place.
EFI_STATUS StatusBarSetup();
void StatusBarFree();
EFI_STATUS StatusBarSetMessage(WideView message);
EFI_STATUS StatusBarSetMessage(Msg message);
WideView StatusBarMessage();
void StatusBarRequestRedraw();
bool StatusBarRedrawRequested();

// Row and column of the cursor in the document, from 1; kNoPosition shows none.
constexpr size_t kNoPosition = SIZE_MAX;
void StatusBarDraw(size_t row, size_t column, bool insertMode);

// Asks on the bottom row and gives what was typed before Enter, at most `limit` characters that
// CharIsTypedAscii accepts. A question that holds "Yes/No" shows no echo and ends with the first
// character. EFI_NOT_READY after Escape. The cursor and the colours are as they were, and the
// status bar is to be drawn again.
Result<WideString> PromptBarAsk(WideView question, size_t limit);
Result<WideString> PromptBarAsk(Msg question, size_t limit);

// Asks until one of `letters` (such as "YNC") is typed in either case, and gives it in upper case.
// EFI_NOT_READY after Escape.
Result<char16_t> PromptBarChoose(WideView question, NarrowView letters);
Result<char16_t> PromptBarChoose(Msg question, NarrowView letters);

// "File to Save: [name]", with a long name cut.
WideString SaveQuestion(WideView fileName);

} // namespace shell::debug1
