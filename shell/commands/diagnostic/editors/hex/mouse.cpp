// The pointer: a marker over the hex digits, a click that moves the cursor there, and a drag that
// marks a block.
#include "shell/commands/diagnostic/editors/hex/draw.h"
#include "shell/commands/diagnostic/editors/hex/editor.h"

namespace shell::debug1 {
namespace {

// The 1-based offset of the cursor's byte.
size_t CursorByte(const HEX_BUFFER_IMAGE& image)
{
    return image.HexCursorOffset() + 1;
}

void MoveMarker(HEX_POSITION& marker, int32_t columns, int32_t rows)
{
    const auto moved = [](size_t at, int32_t by, size_t least, size_t most) {
        const int64_t to = static_cast<int64_t>(at) + by;
        return static_cast<size_t>(std::clamp<int64_t>(to, int64_t(least), int64_t(most)));
    };
    marker.Column = moved(marker.Column, columns, kHexFirstDigitColumn, kHexLastDigitColumn);
    marker.Row = moved(marker.Row, rows, 0, TextRowCount() - 1);
}

// The byte under the marker, or the one behind a blank.
size_t ByteUnderMarker(const HEX_POSITION& marker)
{
    size_t byte = 0;
    const HEX_DIGIT digit = HexColumnToByte(marker.Column, byte);
    return digit == HEX_DIGIT::Blank ? byte + 1 : byte;
}

// Moves the cursor to the byte under the marker, or as near to it as the bytes reach.
void Click(HEX_BUFFER_IMAGE& image, bool alreadyDown)
{
    const size_t lines = image.Lines.LineCount();
    const size_t row =
        image.MousePosition.Row + image.BufferPosition.Row - image.DisplayPosition.Row;
    const size_t line = std::min(row, lines - 1);
    const size_t byte = ByteUnderMarker(image.MousePosition);
    const size_t size = image.Lines.LineSize(line);
    if (byte < size)
        image.HexCursorMoveTo(line, byte, true);
    else if (!alreadyDown)
        image.HexCursorMoveTo(line, size, true);
    else if (size > 0)
        image.HexCursorMoveTo(line, size - 1, false);
    else if (line > 0)
        image.HexCursorMoveTo(line - 1, kHexBytesPerLine - 1, false);
    else
        image.HexCursorMoveTo(0, 0, true);
    image.MousePosition = image.DisplayPosition;
}

// A press, then movement with the button down, marks from the byte pressed to the cursor.
void Drag(HexEditor& editor, bool down, bool moved)
{
    HEX_DRAG& drag = editor.Drag;
    const size_t cursor = CursorByte(editor.BufferImage);
    if (down && !drag.ButtonDown) {
        drag = {.ButtonDown = true, .PressPending = true, .PressedAt = cursor};
    } else if (down && drag.PressPending && moved) {
        editor.SelectStart = drag.PressedAt;
        editor.SelectEnd = 0;
        drag.PressPending = false;
        drag.Dragging = true;
    } else if (down && drag.Dragging) {
        editor.SelectEnd = cursor >= editor.SelectStart ? cursor : 0;
    } else if (!down && drag.ButtonDown) {
        if (drag.Dragging) {
            editor.SelectEnd = cursor;
            if (editor.SelectEnd < editor.SelectStart || editor.BufferImage.Lines.Size() == 0)
                editor.SelectStart = editor.SelectEnd = 0;
        }
        drag = {};
    }
}

size_t LineOf(size_t offset)
{
    return offset == 0 ? 0 : (offset - 1) / kHexBytesPerLine + 1;
}

} // namespace

void HexEditorMouseInput(HexEditor& editor, const EFI_SIMPLE_POINTER_STATE& state)
{
    HEX_BUFFER_IMAGE& image = editor.BufferImage;
    const bool moved = state.RelativeMovementX != 0 || state.RelativeMovementY != 0;
    if (moved)
        MoveMarker(image.MousePosition, editor.Pointer.Columns(state.RelativeMovementX),
                   editor.Pointer.Rows(state.RelativeMovementY));
    if (!moved && !state.LeftButton && !editor.Drag.ButtonDown)
        return;
    if (state.LeftButton)
        Click(image, editor.Drag.ButtonDown);

    const size_t start = editor.SelectStart;
    const size_t end = editor.SelectEnd;
    Drag(editor, state.LeftButton, moved);
    if (start != editor.SelectStart || end != editor.SelectEnd) {
        const bool sameLines =
            LineOf(start) == LineOf(editor.SelectStart) && LineOf(end) == LineOf(editor.SelectEnd);
        image.Redraw.LinesChanged(sameLines);
    }
    HEX_REDRAW& redraw = image.Redraw;
    redraw.Marker = redraw.ByPointer = true;
}

} // namespace shell::debug1
