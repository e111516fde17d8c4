// Drawing the image: an offset, two groups of eight bytes and their characters on each row.
//
// A row goes out as at most three pieces, before, in and behind the selected block, since each
// print costs a cursor move on a serial terminal.
#include "base/format.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/hex_editor.h"

namespace shell::debug1 {
namespace {

// 0-based columns of a row.
constexpr size_t kRowWidth = kHexAsciiColumn + kHexBytesPerLine;
constexpr size_t kOffsetWidth = kHexFirstDigitColumn;

size_t NormalAttribute()
{
    return gEditorScreen.Colours;
}

// The selected block has the editor's colours the other way round.
size_t SelectedAttribute()
{
    const size_t normal = gEditorScreen.Colours & 0xFF;
    return (normal & 0x0F) << 4 | normal >> 4;
}

// The console's row of a row of the text area.
size_t ConsoleRow(size_t row)
{
    return row + kFirstTextRow - 1;
}

// Writes columns [first, last) of a text row in the attribute.
void Put(const char16_t* text, size_t row, size_t first, size_t last, size_t attribute)
{
    if (first >= last)
        return;
    SetAttribute(attribute);
    WriteAt(first, ConsoleRow(row), {text + first, last - first});
}

} // namespace

std::optional<HEX_SELECTED_BYTES> HexEditor::HexSelectedBytes(size_t line) const
{
    const size_t start = SelectStart;
    const size_t end = SelectEnd;
    if (start == 0 || end == 0)
        return std::nullopt;
    const size_t startLine = (start - 1) / kHexBytesPerLine;
    const size_t endLine = (end - 1) / kHexBytesPerLine;
    if (line < startLine || line > endLine)
        return std::nullopt;
    return HEX_SELECTED_BYTES{line == startLine ? (start - 1) % kHexBytesPerLine : 0,
                              line == endLine ? (end - 1) % kHexBytesPerLine
                                              : kHexBytesPerLine - 1};
}

bool HexEditor::HexCellSelected(size_t row, size_t column) const
{
    const std::optional<HEX_SELECTED_BYTES> selected =
        HexSelectedBytes(BufferImage.HexLineOnRow(row));
    return selected && column >= HexDigitColumn(selected->First) &&
           column <= HexDigitColumn(selected->Last) + 1;
}

HEX_DIGIT HexColumnToByte(size_t column, size_t& byte)
{
    // The second group begins one column later, behind the blank between the groups.
    const size_t gap = kHexGroupGapColumn - kHexFirstDigitColumn;
    size_t cell = column - kHexFirstDigitColumn;
    if (cell == gap) {
        byte = kHexBytesPerLine / 2 - 1;
        return HEX_DIGIT::Blank;
    }
    if (cell > gap)
        cell--;
    byte = cell / 3;
    constexpr HEX_DIGIT kDigits[] = {HEX_DIGIT::High, HEX_DIGIT::Low, HEX_DIGIT::Blank};
    return kDigits[cell % 3];
}

void HexEditor::HexLineDraw(size_t line, size_t row) const
{
    const std::span<const uint8_t> bytes = BufferImage.Lines().Line(line);
    char16_t text[kRowWidth + 1];
    for (char16_t& cell : text)
        cell = u' ';
    WideFormat({text, kOffsetWidth + 1}, u"%08X", line * kHexBytesPerLine);
    text[kOffsetWidth - 1] = u' ';
    for (size_t index = 0; index < bytes.size(); index++) {
        char16_t digits[3];
        WideFormat(digits, u"%02x", bytes[index]);
        const size_t column = HexDigitColumn(index);
        text[column] = digits[0];
        text[column + 1] = digits[1];
        text[kHexAsciiColumn + index] = ShownCharacter(bytes[index]);
    }

    // What the mouse changes is only the hex area.
    const size_t first = byPointer_ ? kOffsetWidth : 0;
    const size_t last = byPointer_ ? kHexAsciiColumn : kRowWidth;
    const std::optional<HEX_SELECTED_BYTES> selected = HexSelectedBytes(line);
    if (!selected) {
        Put(text, row, first, last, NormalAttribute());
        return;
    }
    // The block ends with the low digit of its last byte.
    const size_t from = HexDigitColumn(selected->First);
    const size_t to = HexDigitColumn(selected->Last) + 2;
    Put(text, row, first, from, NormalAttribute());
    Put(text, row, from, to, SelectedAttribute());
    Put(text, row, to, last, NormalAttribute());
}

// A cell as it looks, or, for the marker, in the other colours.
void HexEditor::DrawCell(HEX_POSITION cell, bool marker) const
{
    const bool selected = HexCellSelected(cell.Row, cell.Column) != marker;
    char16_t text[2] = u" ";
    size_t byte = 0;
    const HEX_DIGIT digit = HexColumnToByte(cell.Column, byte);
    const std::span<const uint8_t> bytes =
        BufferImage.Lines().Line(BufferImage.HexLineOnRow(cell.Row));
    if (digit != HEX_DIGIT::Blank && byte < bytes.size()) {
        const uint8_t value = bytes[byte];
        WideFormat(text, u"%x", digit == HEX_DIGIT::High ? value >> 4 : value & 0x0F);
    }
    SetAttribute(selected ? SelectedAttribute() : NormalAttribute());
    WriteAt(cell.Column, ConsoleRow(cell.Row), text);
}

// Rows that were drawn again have lost the marker, so it is drawn again too.
void HexEditor::HexMouseMarkerDraw(bool rowsDrawn)
{
    const HEX_POSITION marker = BufferImage.MousePosition();
    HEX_REDRAW& redraw = BufferImage.Redraw;
    if (!gEditorScreen.Pointer || !redraw.Marker)
        return;
    redraw.Marker = false;
    const std::optional<HEX_POSITION> before = markerDrawnAt_;
    const bool moved = before != marker;
    if (!moved && byPointer_ && !rowsDrawn)
        return;
    if (moved && before)
        DrawCell(*before, false);
    DrawCell(marker, true);
    markerDrawnAt_ = marker;
    SetAttribute(NormalAttribute());
}

void HexEditor::HexCursorPlace() const
{
    const HEX_POSITION at = BufferImage.DisplayPosition();
    PlaceCursor(at.Column, ConsoleRow(at.Row));
}

EFI_STATUS HexEditor::HexImageDraw()
{
    const HexBuffer& image = BufferImage;
    HEX_REDRAW& redraw = BufferImage.Redraw;
    if (!redraw.Rows && !redraw.Line) {
        HexMouseMarkerDraw(false);
        HexCursorPlace();
        byPointer_ = false;
        return EFI_SUCCESS;
    }

    ShowCursor(false);
    if (!redraw.Rows) {
        HexLineDraw(image.BufferPosition().Row, image.DisplayPosition().Row);
    } else {
        for (size_t row = 0; row < TextRowCount(); row++) {
            const size_t line = image.HexLineOnRow(row);
            if (line < image.Lines().LineCount()) {
                HexLineDraw(line, row);
            } else {
                SetAttribute(NormalAttribute());
                EditorBlankRow(ConsoleRow(row) + 1);
            }
        }
    }
    SetAttribute(NormalAttribute());
    HexMouseMarkerDraw(true);
    HexCursorPlace();
    redraw.Rows = redraw.Line = false;
    byPointer_ = false;
    ShowCursor(true);
    return EFI_SUCCESS;
}

} // namespace shell::debug1
