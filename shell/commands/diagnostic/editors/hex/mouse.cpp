// The pointer: a marker over the hex digits, a click that moves the cursor there, and a drag that
// marks a block.
#include "shell/commands/diagnostic/editors/hex/hex_editor.h"

namespace shell::debug1 {
namespace {

// The byte under the marker, or the one behind a blank.
size_t ByteUnderMarker(const HEX_POSITION& marker)
{
    size_t byte = 0;
    const HEX_DIGIT digit = HexColumnToByte(marker.Column, byte);
    return digit == HEX_DIGIT::Blank ? byte + 1 : byte;
}

size_t LineOf(size_t offset)
{
    return offset == 0 ? 0 : (offset - 1) / kHexBytesPerLine + 1;
}

} // namespace

void HexBuffer::HexMouseMoveBy(int32_t columns, int32_t rows)
{
    const auto moved = [](size_t at, int32_t by, size_t least, size_t most) {
        // The sum is signed and 64 bits wide, so a move past the left or top edge goes negative
        // and clamps to the least cell instead of wrapping.
        const int64_t to = static_cast<int64_t>(at) + by;
        return static_cast<size_t>(std::clamp<int64_t>(to, int64_t(least), int64_t(most)));
    };
    HEX_POSITION& marker = mousePosition_;
    marker.Column = moved(marker.Column, columns, kHexFirstDigitColumn, kHexLastDigitColumn);
    marker.Row = moved(marker.Row, rows, 0, TextRowCount() - 1);
}

void HexBuffer::HexMouseClick(bool buttonWasDown)
{
    const size_t row = mousePosition_.Row + bufferPosition_.Row - displayPosition_.Row;
    const size_t line = std::min(row, lines_.LineCount() - 1);
    const size_t byte = ByteUnderMarker(mousePosition_);
    const size_t size = lines_.LineSize(line);
    // Past the line's end a first press puts the cursor behind the last byte. With the button held
    // it goes onto the last byte of this line, or of the one above if this is empty, so that a
    // block ends on a byte.
    if (byte < size)
        HexCursorMoveTo(line, byte, true);
    else if (!buttonWasDown)
        HexCursorMoveTo(line, size, true);
    else if (size > 0)
        HexCursorMoveTo(line, size - 1, false);
    else if (line > 0)
        HexCursorMoveTo(line - 1, kHexBytesPerLine - 1, false);
    else
        HexCursorMoveTo(0, 0, true);
    mousePosition_ = displayPosition_;
}

// A press, then movement with the button down, marks from the byte pressed to the cursor.
void HexEditor::Drag(bool down, bool moved)
{
    HEX_DRAG& drag = drag_;
    // Counted from 1, since 0 stands for no end yet. A press at offset 4 released at offset 9
    // marks 5 to 10; released at offset 2 it gives 3, before the start, and clears the block.
    const size_t cursor = BufferImage.HexCursorOffset() + 1;
    if (down && !drag.ButtonDown) {
        drag = {.ButtonDown = true, .PressPending = true, .PressedAt = cursor};
    } else if (down && drag.PressPending && moved) {
        SelectStart = drag.PressedAt;
        SelectEnd = 0;
        drag.PressPending = false;
        drag.Dragging = true;
    } else if (down && drag.Dragging) {
        SelectEnd = cursor >= SelectStart ? cursor : 0;
    } else if (!down && drag.ButtonDown) {
        if (drag.Dragging) {
            SelectEnd = cursor;
            if (SelectEnd < SelectStart || BufferImage.Lines().Size() == 0)
                SelectStart = SelectEnd = 0;
        }
        drag = {};
    }
}

void HexEditor::MouseInput(const EFI_SIMPLE_POINTER_STATE& state)
{
    const bool moved = state.RelativeMovementX != 0 || state.RelativeMovementY != 0;
    if (moved)
        BufferImage.HexMouseMoveBy(pointer_.Columns(state.RelativeMovementX),
                                   pointer_.Rows(state.RelativeMovementY));
    // A release without movement must still get through to Drag, which finishes the block.
    if (!moved && !state.LeftButton && !drag_.ButtonDown)
        return;
    // The click comes before Drag, which reads the cursor set here, and sees ButtonDown as the
    // previous state left it, which tells a press from a hold.
    if (state.LeftButton)
        BufferImage.HexMouseClick(drag_.ButtonDown);

    const size_t start = SelectStart;
    const size_t end = SelectEnd;
    Drag(state.LeftButton, moved);
    if (start != SelectStart || end != SelectEnd) {
        const bool sameLines =
            LineOf(start) == LineOf(SelectStart) && LineOf(end) == LineOf(SelectEnd);
        BufferImage.Redraw.LinesChanged(sameLines);
    }
    BufferImage.Redraw.Marker = true;
    byPointer_ = true;
}

} // namespace shell::debug1
