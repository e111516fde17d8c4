// The cursor on the image, the changes that move bytes, and the choice of source.
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {

constinit HEX_EDITOR gHexEditor;

namespace {

// The status bar follows the cursor, and the rows follow the view.
void ShowAt(HEX_POSITION display, size_t lowVisibleRow)
{
    HEX_BUFFER_IMAGE& image = Image();
    HEX_REDRAW& redraw = gHexEditor.Redraw;
    redraw.Status |= display != image.DisplayPosition;
    redraw.Rows |= lowVisibleRow != image.LowVisibleRow;
    image.DisplayPosition = display;
    image.LowVisibleRow = lowVisibleRow;
}

} // namespace

void HexCursorMoveTo(size_t row, size_t byte, bool highBits)
{
    HEX_BUFFER_IMAGE& image = Image();
    HEX_POSITION display = image.DisplayPosition;
    const size_t lastVisible = image.LowVisibleRow + TextRowCount() - 1;
    // Below or above the view, the cursor keeps its screen row and the view scrolls; only a jump
    // near the top brings the view back to line 1.
    if (row < image.LowVisibleRow) {
        if (row + 1 < display.Row)
            display.Row = row + 1;
    } else if (row <= lastVisible) {
        display.Row = row - image.LowVisibleRow + kFirstTextRow;
    }
    image.BufferPosition = {row, byte};
    display.Column = HexDigitColumn(byte) + (highBits ? 0 : 1);
    ShowAt(display, row + kFirstTextRow - display.Row);
    image.HighBits = highBits;
}

void HexCursorMoveToOffset(size_t offset)
{
    HexCursorMoveTo(offset / kHexBytesPerLine + 1, offset % kHexBytesPerLine + 1, true);
}

EFI_STATUS HexImageDeleteRange(size_t offset, size_t count, MutableBytes saved)
{
    const size_t cursor = HexCursorOffset();
    TRY(Image().Lines.Remove(offset, count, saved));
    if (cursor >= offset + count)
        HexCursorMoveToOffset(cursor - count);
    else
        HexCursorMoveToOffset(std::min(cursor, offset));
    return EFI_SUCCESS;
}

EFI_STATUS HexImageInsertBytes(size_t offset, Bytes bytes)
{
    const size_t cursor = HexCursorOffset();
    TRY(Image().Lines.Insert(offset, bytes));
    HexCursorMoveToOffset(cursor >= offset ? cursor + bytes.size() : cursor);
    return EFI_SUCCESS;
}

EFI_STATUS HexImageAccept(HexImage lines, HEX_BUFFER_KIND kind, bool quiet)
{
    HEX_BUFFER_IMAGE& image = Image();
    image.Lines = std::move(lines);
    image.BufferType = kind;
    ShowAt({kFirstTextRow, kHexFirstDigitColumn}, 1);
    image.MousePosition = image.DisplayPosition;
    image.BufferPosition = {1, 1};
    image.HighBits = true;
    image.Modified = false;
    if (!quiet) {
        HexFail(EFI_SUCCESS, Msg::HexLinesRead, image.Lines.LineCount());
        gHexEditor.SelectStart = gHexEditor.SelectEnd = 0;
    }
    // Another source, or the same one read again, has a title of its own.
    HEX_REDRAW& redraw = gHexEditor.Redraw;
    redraw.Title = redraw.Rows = redraw.Marker = true;
    redraw.Line = false;
    return EFI_SUCCESS;
}

HEX_SOURCE HexCurrentSource()
{
    const HEX_BUFFER_IMAGE& image = Image();
    switch (image.BufferType) {
    case HexBufferFile:
        return {HexBufferFile, image.FileImage.FileName};
    case HexBufferDisk:
        return {HexBufferDisk, image.DiskImage.Name, image.DiskImage.Offset, image.DiskImage.Size};
    case HexBufferMemory:
        return {HexBufferMemory, {}, image.MemImage.Offset, image.MemImage.Size};
    case HexBufferNone:
        break;
    }
    return {};
}

EFI_STATUS HexImageRead(const HEX_SOURCE& source, bool quiet)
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

EFI_STATUS HexImageSave(const HEX_SOURCE& source)
{
    switch (Image().BufferType) {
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
