// The console while an editor owns it: its size, colours, keyboard and pointer, and the plain
// drawing that the bars and both editors share.
//
// Rows count from 1, the title bar's, to Rows, the status bar's. Routines that take the console's
// own coordinates, which count from 0, say so.
#pragma once

#include "base/pool_string.h"
#include "shell/core/control_keys.h"
#include "uefi/protocol/simple_pointer.h"
#include "uefi/protocol/simple_text_input_ex.h"
#include "uefi/protocol/simple_text_output.h"

namespace shell::debug1 {

struct EDITOR_SCREEN {
    size_t Rows = 0;
    size_t Columns = 0;
    size_t Colours = 0; // the editor's normal attribute
    EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* Keys = nullptr;
    EFI_SIMPLE_POINTER_PROTOCOL* Pointer = nullptr; // null without a mouse
};

// Only one editor runs at a time.
extern constinit EDITOR_SCREEN gEditorScreen;

// A file's lines take the rows between the bars.
constexpr size_t kFirstTextRow = 2;

inline size_t TextRowCount()
{
    return gEditorScreen.Rows - kFirstTextRow;
}

// The bars' colours: foreground and background change places, without blinking.
constexpr size_t InverseOf(size_t attribute)
{
    return ((attribute & 0x07) << 4 | (attribute >> 4 & 0x0F)) & 0x7F;
}

// How a character of a file is drawn. Control characters, which would steer the terminal, and
// halves of surrogate pairs, which it cannot show alone, become '.'.
constexpr char16_t ShownCharacter(char16_t character)
{
    constexpr char16_t kDelete = 0x7F;
    constexpr char16_t kLastC1Control = 0x9F;
    const bool control = character < u' ' || (character >= kDelete && character <= kLastC1Control);
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    return control || surrogate ? u'.' : character;
}

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& EditorConsole();
size_t CurrentAttribute();
void SetAttribute(size_t attribute);
void ShowCursor(bool visible);

// In the console's own coordinates.
void PlaceCursor(size_t column, size_t row);

// As it is, from the cursor or from the console's own column and row: no format, no escapes. The
// caller keeps the text off the bottom right cell, whose writing would scroll the screen.
void WriteText(WideView text);
void WriteAt(size_t column, size_t row, WideView text);

// Clears the screen in the current attribute and shows the cursor, as an editor starts.
void ClearEditorScreen();

// Blanks a row in the current attribute, but for the bottom right cell. Row 0 is taken as 1.
void EditorBlankRow(size_t row);

// Owns the console for one run of an editor. Leaving gives back its mode, its colours, page breaks
// and the pause key, clears the screen and shows the cursor.
class EditorConsoleOwner {
public:
    EditorConsoleOwner() = default;
    EditorConsoleOwner(const EditorConsoleOwner&) = delete;
    ~EditorConsoleOwner();

    // Keeps the mode and the colours, sizes the screen, and finds the keyboard and any pointer.
    // Fails without Simple Text Input Ex on the console's handle.
    EFI_STATUS Open();

private:
    PauseKeySuspension pauseKey_;
    ScopedValue<bool> pageBreak_{gShell.PageBreak, false};
    bool opened_ = false;
    int32_t savedMode_ = 0;
    size_t savedAttribute_ = 0;
};

// Turns a pointer's counts into whole cells, keeping the rest for the next movement.
class PointerScale {
public:
    int32_t Columns(int32_t movement);
    int32_t Rows(int32_t movement);

private:
    int32_t columnCounts_ = 0;
    int32_t rowCounts_ = 0;
};

} // namespace shell::debug1
