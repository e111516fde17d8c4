// Drawing hexedit's image on the rows between the title and the status bar.
#pragma once

#include "shell/commands/diagnostic/editors/hex/hex_editor.h"

namespace shell::debug1 {

// Rows are those of the text area and lines those of the image, both from 0; columns are screen
// columns, as the layout of a line gives them.

// The bytes of a line that the selection covers, from 0 in the line.
struct HEX_SELECTED_BYTES {
    size_t First = 0;
    size_t Last = 0;
};
std::optional<HEX_SELECTED_BYTES> HexSelectedBytes(const HexEditor& editor, size_t line);

// What a column of the hex area shows: a digit of a byte, or the blank behind one.
enum class HEX_DIGIT : uint8_t { High, Low, Blank };
HEX_DIGIT HexColumnToByte(size_t column, size_t& byte);

// Whether a cell shows a selected byte.
bool HexCellSelected(const HexEditor& editor, size_t row, size_t column);

void HexLineDraw(const HexEditor& editor, size_t line, size_t row);

// Moves the pointer's marker, which shows as a cell in the other colours, when it must.
void HexMouseMarkerDraw(HexEditor& editor, bool rowsDrawn);

// Draws the rows that the redraw record names, and places the cursor.
EFI_STATUS HexImageDraw(HexEditor& editor);
void HexCursorPlace(const HEX_BUFFER_IMAGE& image);

} // namespace shell::debug1
