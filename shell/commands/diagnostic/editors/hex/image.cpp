// The cursor on the image, the changes that move bytes, and the choice of source.
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {

// The status bar follows the cursor, and the rows follow the view.
void HEX_BUFFER_IMAGE::ShowAt(HEX_POSITION display, size_t lowVisibleRow)
{
    Redraw.Status |= display != DisplayPosition;
    Redraw.Rows |= lowVisibleRow != LowVisibleRow;
    DisplayPosition = display;
    LowVisibleRow = lowVisibleRow;
}

void HEX_BUFFER_IMAGE::HexCursorMoveTo(size_t row, size_t byte, bool highBits)
{
    HEX_POSITION display = DisplayPosition;
    const size_t lastVisible = LowVisibleRow + TextRowCount() - 1;
    // Below or above the view, the cursor keeps its screen row and the view scrolls; only a jump
    // near the top brings the view back to the first line.
    if (row < LowVisibleRow) {
        display.Row = std::min(display.Row, row);
    } else if (row <= lastVisible) {
        display.Row = row - LowVisibleRow;
    }
    BufferPosition = {row, byte};
    display.Column = HexDigitColumn(byte) + (highBits ? 0 : 1);
    ShowAt(display, row - display.Row);
    HighBits = highBits;
}

void HEX_BUFFER_IMAGE::HexCursorMoveToOffset(size_t offset)
{
    HexCursorMoveTo(offset / kHexBytesPerLine, offset % kHexBytesPerLine, true);
}

EFI_STATUS HEX_BUFFER_IMAGE::HexImageDeleteRange(size_t offset, size_t count, MutableBytes saved)
{
    const size_t cursor = HexCursorOffset();
    TRY(Lines.Remove(offset, count, saved));
    if (cursor >= offset + count)
        HexCursorMoveToOffset(cursor - count);
    else
        HexCursorMoveToOffset(std::min(cursor, offset));
    return EFI_SUCCESS;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexImageInsertBytes(size_t offset, Bytes bytes)
{
    const size_t cursor = HexCursorOffset();
    TRY(Lines.Insert(offset, bytes));
    HexCursorMoveToOffset(cursor >= offset ? cursor + bytes.size() : cursor);
    return EFI_SUCCESS;
}

void HEX_BUFFER_IMAGE::SetModified(bool modified)
{
    Redraw.Title |= modified != Modified;
    Modified = modified;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexImageAccept(HexImage lines, HEX_BUFFER_KIND kind, bool quiet)
{
    Lines = std::move(lines);
    BufferType = kind;
    ShowAt({0, kHexFirstDigitColumn}, 0);
    MousePosition = DisplayPosition;
    BufferPosition = {0, 0};
    HighBits = true;
    Modified = false;
    // Another source, or the same one read again, has a title of its own.
    Redraw.Title = Redraw.Rows = Redraw.Marker = true;
    Redraw.Line = false;
    if (!quiet)
        HexFail(EFI_SUCCESS, Msg::EditorLinesRead, Lines.LineCount());
    return EFI_SUCCESS;
}

HEX_SOURCE HEX_BUFFER_IMAGE::HexCurrentSource() const
{
    switch (BufferType) {
    case HexBufferFile:
        return {HexBufferFile, FileImage.FileName};
    case HexBufferDisk:
        return {HexBufferDisk, DiskImage.Name, DiskImage.Offset, DiskImage.Size};
    case HexBufferMemory:
        return {HexBufferMemory, {}, MemImage.Offset, MemImage.Size};
    case HexBufferNone:
        break;
    }
    return {};
}

EFI_STATUS HEX_BUFFER_IMAGE::HexImageRead(const HEX_SOURCE& source, bool quiet)
{
    switch (source.Kind) {
    case HexBufferFile:
        return FileImageRead(source.Name, quiet);
    case HexBufferDisk:
        return DiskImageRead(source.Name, source.Offset, source.Count, quiet);
    case HexBufferMemory:
        return MemImageRead(source.Offset, source.Count, quiet);
    case HexBufferNone:
        break;
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS HEX_BUFFER_IMAGE::HexImageSave(const HEX_SOURCE& source)
{
    switch (BufferType) {
    case HexBufferFile:
        return FileImageSave(source.Name);
    case HexBufferDisk:
        return DiskImageSave(source.Name, source.Offset, source.Count);
    case HexBufferMemory:
        return MemImageSave(source.Offset, source.Count);
    case HexBufferNone:
        break;
    }
    return EFI_NOT_FOUND;
}

} // namespace shell::debug1
