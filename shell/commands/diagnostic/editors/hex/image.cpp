// The cursor on the image, the changes that move bytes, and the choice of source.
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"

namespace shell::debug1 {

// The status bar follows the cursor, and the rows follow the view.
void HexBuffer::ShowAt(HEX_POSITION display, size_t lowVisibleRow)
{
    Redraw.Status |= display != displayPosition_;
    Redraw.Rows |= lowVisibleRow != lowVisibleRow_;
    displayPosition_ = display;
    lowVisibleRow_ = lowVisibleRow;
}

void HexBuffer::HexCursorMoveTo(size_t row, size_t byte, bool highBits)
{
    HEX_POSITION display = displayPosition_;
    const size_t lastVisible = lowVisibleRow_ + TextRowCount() - 1;
    // Below or above the view, the cursor keeps its screen row and the view scrolls; only a jump
    // near the top brings the view back to the first line.
    if (row < lowVisibleRow_) {
        display.Row = std::min(display.Row, row);
    } else if (row <= lastVisible) {
        display.Row = row - lowVisibleRow_;
    }
    bufferPosition_ = {row, byte};
    display.Column = HexDigitColumn(byte) + (highBits ? 0 : 1);
    ShowAt(display, row - display.Row);
    highBits_ = highBits;
}

void HexBuffer::HexCursorMoveToOffset(size_t offset)
{
    HexCursorMoveTo(offset / kHexBytesPerLine, offset % kHexBytesPerLine, true);
}

EFI_STATUS HexBuffer::HexImageDeleteRange(size_t offset, size_t count, MutableBytes saved)
{
    const size_t cursor = HexCursorOffset();
    TRY(lines_.Remove(offset, count, saved));
    if (cursor >= offset + count)
        HexCursorMoveToOffset(cursor - count);
    else
        HexCursorMoveToOffset(std::min(cursor, offset));
    return EFI_SUCCESS;
}

EFI_STATUS HexBuffer::HexImageInsertBytes(size_t offset, Bytes bytes)
{
    const size_t cursor = HexCursorOffset();
    TRY(lines_.Insert(offset, bytes));
    HexCursorMoveToOffset(cursor >= offset ? cursor + bytes.size() : cursor);
    return EFI_SUCCESS;
}

void HexBuffer::SetModified(bool modified)
{
    Redraw.Title |= modified != modified_;
    modified_ = modified;
}

EFI_STATUS HexBuffer::HexImageSetup(EFI_CPU_IO2_PROTOCOL* cpuIo)
{
    memImage_.IoFncs = cpuIo;
    return Require(cpuIo != nullptr, EFI_LOAD_ERROR);
}

EFI_STATUS HexBuffer::HexImageFromBytes(Bytes bytes)
{
    TRY(Allocated(lines_.Assign(bytes)));
    ShowAt({0, kHexFirstDigitColumn}, 0);
    mousePosition_ = displayPosition_;
    bufferPosition_ = {0, 0};
    highBits_ = true;
    modified_ = false;
    // Other bytes, or the same ones read again, have a title of their own.
    Redraw.Title = Redraw.Rows = Redraw.Marker = true;
    Redraw.Line = false;
    return EFI_SUCCESS;
}

void HexBuffer::Accepted(HEX_BUFFER_KIND kind, bool quiet)
{
    bufferType_ = kind;
    if (!quiet)
        HexFail(EFI_SUCCESS, Msg::EditorLinesRead, lines_.LineCount());
}

HEX_SOURCE HexBuffer::HexCurrentSource() const
{
    switch (bufferType_) {
    case HexBufferFile:
        return {HexBufferFile, fileImage_.FileName};
    case HexBufferDisk:
        return {HexBufferDisk, diskImage_.Name, diskImage_.Offset, diskImage_.Size};
    case HexBufferMemory:
        return {HexBufferMemory, {}, memImage_.Offset, memImage_.Size};
    case HexBufferNone:
        break;
    }
    return {};
}

EFI_STATUS HexBuffer::HexImageRead(const HEX_SOURCE& source, bool quiet)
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

EFI_STATUS HexBuffer::HexImageSave(const HEX_SOURCE& source)
{
    switch (bufferType_) {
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
