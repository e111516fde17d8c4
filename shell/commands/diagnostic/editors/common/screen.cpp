/*
 * Drives the text console for an editor and keeps its size, colours and input devices in
 * gEditorScreen. EditorConsoleOwner::Open fills that state and the destructor empties it, so the
 * code that relies on it belongs between the two. Text goes out through WriteText, which WriteAt
 * and EditorBlankRow call once the cursor is placed. PointerScale uses the same sizes to turn
 * movement into cells, with a separate remainder for each axis.
 */
#include "shell/commands/diagnostic/editors/common/screen.h"

#include <algorithm>

#include "base/dxe/console.h"
#include "base/dxe/protocol.h"

namespace shell::debug1 {
namespace {

// The console's strings end in a NUL, so longer texts go out in pieces of this many characters.
constexpr size_t kWritePiece = 200;

// A pointer moves the marker one screen's width or height in 50 mm.
constexpr int64_t kMillimetresAcrossScreen = 50;

EFI_SIMPLE_POINTER_PROTOCOL* FindPointer()
{
    // The pointer on the console's own handle is preferred; otherwise the first one found on
    // another handle serves.
    if (auto* pointer = ProtocolOn<EFI_SIMPLE_POINTER_PROTOCOL>(gSystemTable->ConsoleInHandle))
        return pointer;
    for (EFI_HANDLE handle : HandlesWith(gSimplePointerProtocolGuid)) {
        if (auto* pointer = ProtocolOn<EFI_SIMPLE_POINTER_PROTOCOL>(handle))
            return pointer;
    }
    return nullptr;
}

// With 10 counts per mm a screen is 500 counts. Over 80 columns, a movement of 10 gives 800 / 500
// = 1 cell, and the remaining 300 / 80 = 3 counts wait in `counts`. The next 10 make 13 * 80 =
// 1040, so 2 cells. Division rounds toward zero, so both directions behave alike.
int32_t Scale(int32_t& counts, int32_t movement, uint64_t resolution, size_t cells)
{
    const int64_t perScreen = static_cast<int64_t>(resolution) * kMillimetresAcrossScreen;
    // A resolution of 0 would divide by zero below, and the upper bound keeps the remainder within
    // 32 bits.
    if (perScreen <= 0 || perScreen > INT32_MAX || cells == 0)
        return 0;
    counts += movement;
    const int64_t scaled = static_cast<int64_t>(counts) * static_cast<int64_t>(cells);
    counts = static_cast<int32_t>(scaled % perScreen / static_cast<int64_t>(cells));
    return static_cast<int32_t>(scaled / perScreen);
}

} // namespace

constinit EDITOR_SCREEN gEditorScreen;

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& EditorConsole()
{
    return *gSystemTable->ConOut;
}

size_t CurrentAttribute()
{
    return static_cast<size_t>(EditorConsole().Mode->Attribute);
}

void SetAttribute(size_t attribute)
{
    EditorConsole().SetAttribute(&EditorConsole(), attribute);
}

void ShowCursor(bool visible)
{
    EditorConsole().EnableCursor(&EditorConsole(), visible);
}

void PlaceCursor(size_t column, size_t row)
{
    EditorConsole().SetCursorPosition(&EditorConsole(), column, row);
}

void WriteText(WideView text)
{
    // One element more than a piece holds the NUL. A text of 450 characters goes out as 200, 200
    // and 50; an empty one writes nothing.
    std::array<char16_t, kWritePiece + 1> piece = {};
    while (!text.empty()) {
        const size_t length = std::min(text.size(), kWritePiece);
        *std::copy_n(text.begin(), length, piece.begin()) = 0;
        EditorConsole().OutputString(&EditorConsole(), piece.data());
        text.remove_prefix(length);
    }
}

void WriteAt(size_t column, size_t row, WideView text)
{
    PlaceCursor(column, row);
    WriteText(text);
}

void ClearEditorScreen()
{
    EditorConsole().ClearScreen(&EditorConsole());
    ShowCursor(true);
}

void EditorBlankRow(size_t row)
{
    row = std::max<size_t>(row, 1);
    // On an 80 by 25 screen, row 25 gets 79 blanks and the other rows 80.
    const size_t width = gEditorScreen.Columns - (row == gEditorScreen.Rows ? 1 : 0);
    std::array<char16_t, kWritePiece> blanks;
    blanks.fill(u' ');
    PlaceCursor(0, row - 1);
    for (size_t left = width; left > 0;) {
        const size_t length = std::min(left, blanks.size());
        WriteText({blanks.data(), length});
        left -= length;
    }
}

EFI_STATUS EditorConsoleOwner::Open()
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console = EditorConsole();
    savedMode_ = console.Mode->Mode;
    savedAttribute_ = CurrentAttribute();
    // Set before the first step that can fail, so that the destructor restores the console after a
    // failed Open as well.
    opened_ = true;

    // The fields not named here return to their defaults, so no pointer or size of an earlier run
    // remains.
    gEditorScreen = {.Colours = savedAttribute_ & 0xFF};
    const TEXT_SIZE size = TRY(CurrentTextSize(console));
    gEditorScreen.Columns = size.Columns;
    gEditorScreen.Rows = size.Rows;
    gEditorScreen.Keys =
        TRY(Require(ProtocolOn<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(gSystemTable->ConsoleInHandle),
                    EFI_UNSUPPORTED));
    // Null is no failure here: NextEditorKey then waits for keys alone.
    gEditorScreen.Pointer = FindPointer();
    return EFI_SUCCESS;
}

EditorConsoleOwner::~EditorConsoleOwner()
{
    if (!opened_)
        return;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console = EditorConsole();
    if (console.Mode->Mode != savedMode_)
        console.SetMode(&console, static_cast<size_t>(savedMode_));
    // The colours come back before the clearing, because ClearScreen fills the screen with the
    // current background.
    console.SetAttribute(&console, savedAttribute_);
    console.ClearScreen(&console);
    console.EnableCursor(&console, true);
    gEditorScreen = {};
}

int32_t PointerScale::Columns(int32_t movement)
{
    // Needs a pointer in gEditorScreen, as there is whenever NextEditorKey hands on a state.
    const uint64_t resolution = gEditorScreen.Pointer->Mode->ResolutionX;
    return Scale(columnCounts_, movement, resolution, gEditorScreen.Columns);
}

int32_t PointerScale::Rows(int32_t movement)
{
    const uint64_t resolution = gEditorScreen.Pointer->Mode->ResolutionY;
    return Scale(rowCounts_, movement, resolution, gEditorScreen.Rows);
}

} // namespace shell::debug1
