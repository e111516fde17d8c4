// Loading, saving and drawing the text editor's file.
#include "base/byte_reader.h"
#include "base/format.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/text/text_editor.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr size_t kLargestAsciiCharacter = 0xFF;

// A line is drawn in pieces of this many characters.
constexpr size_t kDrawPiece = 256;

// Lines are gathered into writes of this size.
constexpr size_t kWriteBufferSize = 0x200000;

struct LINE_END_TEXT {
    WideView Characters;
    NarrowView Bytes;
};

constexpr LINE_END_TEXT kLineEnds[] = {
    {u"", ""}, {u"\n", "\n"}, {u"\r", "\r"}, {u"\r\n", "\r\n"}, {u"\n\r", "\n\r"},
};

// The file's characters, whichever their width.
class Characters {
public:
    Characters(Bytes bytes, bool wide) : bytes_(bytes), wide_(wide) {}

    size_t Size() const { return wide_ ? bytes_.size() / sizeof(char16_t) : bytes_.size(); }
    char16_t operator[](size_t index) const
    {
        return wide_ ? LoadUnaligned<char16_t>(&bytes_[index * sizeof(char16_t)]) : bytes_[index];
    }

private:
    Bytes bytes_;
    bool wide_;
};

LINE_END_KIND LineEndAt(const Characters& text, size_t index, size_t& length)
{
    const bool pair =
        index + 1 < text.Size() &&
        (text[index + 1] == CHAR_CARRIAGE_RETURN || text[index + 1] == CHAR_LINEFEED) &&
        text[index + 1] != text[index];
    length = pair ? 2 : 1;
    if (text[index] == CHAR_CARRIAGE_RETURN)
        return pair ? LineEndCrLf : LineEndCr;
    return pair ? LineEndLfCr : LineEndLf;
}

Result<TEXT_LINE> LineOf(const Characters& text, size_t start, size_t end, LINE_END_KIND kind)
{
    TEXT_LINE line = {.End = kind};
    TRY(Allocated(line.Text.Reserve(end - start)));
    for (size_t i = start; i < end; i++)
        (void)line.Text.Append(text[i]);
    return line;
}

// Collects bytes into large writes; a piece of any size goes through whole.
class WriteBuffer {
public:
    WriteBuffer(MutableBytes buffer, FunctionRef<EFI_STATUS(Bytes)> write)
        : buffer_(buffer), write_(write)
    {}

    EFI_STATUS Append(Bytes bytes)
    {
        while (!bytes.empty()) {
            const size_t length = std::min(bytes.size(), buffer_.size() - used_);
            MoveBytes(buffer_.data() + used_, bytes.data(), length);
            used_ += length;
            bytes = bytes.subspan(length);
            if (used_ == buffer_.size())
                TRY(Flush());
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS AppendNarrowed(std::span<const char16_t> text)
    {
        while (!text.empty()) {
            const size_t length = std::min(text.size(), buffer_.size() - used_);
            for (size_t i = 0; i < length; i++)
                buffer_[used_ + i] = static_cast<uint8_t>(text[i]);
            used_ += length;
            text = text.subspan(length);
            if (used_ == buffer_.size())
                TRY(Flush());
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS Flush()
    {
        const size_t used = std::exchange(used_, 0);
        return used == 0 ? EFI_SUCCESS : write_(buffer_.first(used));
    }

private:
    MutableBytes buffer_;
    FunctionRef<EFI_STATUS(Bytes)> write_;
    size_t used_ = 0;
};

bool HoldsWideCharacters(std::span<const TEXT_LINE> lines)
{
    return std::ranges::any_of(lines, [](const TEXT_LINE& line) {
        return std::ranges::any_of(line.Text,
                                   [](char16_t c) { return c > kLargestAsciiCharacter; });
    });
}

void SetLoadMessage(LOAD_PROBLEM problem, EFI_STATUS status)
{
    switch (problem) {
    case LOAD_PROBLEM::CannotOpen:
        StatusBarSetMessage(status == EFI_LOAD_ERROR ? u"Read File Failed" : u"Disk Error");
        break;
    case LOAD_PROBLEM::IsDirectory:
        StatusBarSetMessage(u"Directory Can Not Be Edited");
        break;
    case LOAD_PROBLEM::CannotRead:
        StatusBarSetMessage(u"Read File Failed");
        break;
    case LOAD_PROBLEM::CannotCreate:
        if (status == EFI_WRITE_PROTECTED || status == EFI_NO_MEDIA ||
            status == EFI_MEDIA_CHANGED || status == EFI_ACCESS_DENIED)
            StatusBarSetMessage(u"Access Denied");
        else if (status == EFI_DEVICE_ERROR || status == EFI_VOLUME_CORRUPTED ||
                 status == EFI_VOLUME_FULL)
            StatusBarSetMessage(u"Disk Error");
        else
            StatusBarSetMessage(u"Invalid File Name or Current-working-directory");
        break;
    case LOAD_PROBLEM::CannotDelete:
        StatusBarSetMessage(u"Access Denied");
        break;
    case LOAD_PROBLEM::None:
        break;
    }
}

void ResetPositions(TEXT_FILE_BUFFER& buffer)
{
    buffer.DisplayPosition = {kFirstTextRow, 1};
    buffer.LowVisibleRange = {1, 1};
    buffer.FilePosition = {1, 1};
    buffer.MousePosition = {kFirstTextRow, 1};
    buffer.FileModified = false;
    buffer.NeedRefresh = true;
    buffer.OnlyLineNeedRefresh = false;
    buffer.MouseNeedRefresh = true;
}

// The visible part of a line, padded to the screen's width, with control characters shown safely.
void TextLineDraw(const TEXT_LINE* line, size_t row)
{
    const size_t width = gEditorScreen.Columns;
    std::array<char16_t, kDrawPiece> shown = {};
    const size_t first = FileBuffer().LowVisibleRange.Column - 1;
    PlaceCursor(0, row - 1);
    for (size_t done = 0; done < width;) {
        const size_t length = std::min(width - done, shown.size());
        for (size_t i = 0; i < length; i++) {
            const size_t index = first + done + i;
            shown[i] = line && index < line->Size() ? ShownCharacter(line->Text[index]) : u' ';
        }
        WriteText({shown.data(), length});
        done += length;
    }
}

// The 0-based index of the line that a row between the bars shows.
size_t LineIndexOnRow(size_t row)
{
    return FileBuffer().LowVisibleRange.Row - 1 + row - kFirstTextRow;
}

// The cell as the text shows it, in the given colours.
void DrawCell(TEXT_POSITION cell, size_t attribute)
{
    const TEXT_FILE_BUFFER& buffer = FileBuffer();
    const size_t line = LineIndexOnRow(cell.Row);
    const size_t index = buffer.LowVisibleRange.Column + cell.Column - 2;
    const bool hasCharacter = line < buffer.NumLines() && index < buffer.Lines[line].Size();
    const char16_t shown = hasCharacter ? ShownCharacter(buffer.Lines[line].Text[index]) : u' ';
    SetAttribute(attribute);
    WriteAt(cell.Column - 1, cell.Row - 1, WideView(&shown, 1));
}

} // namespace

void MouseMarkerDraw()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    if (!gEditorScreen.Pointer || !std::exchange(buffer.MouseNeedRefresh, false))
        return;
    const TEXT_POSITION old = gTextEditor.Snapshotted.MousePosition;
    if (buffer.MousePosition == old && gTextEditor.MouseHandled)
        return;
    const size_t normal = gEditorScreen.Colours;
    if (old.Row >= kFirstTextRow && old.Row < gEditorScreen.Rows)
        DrawCell(old, normal);
    DrawCell(buffer.MousePosition, InverseOf(normal));
    SetAttribute(normal);
}

Result<Array<TEXT_LINE>> LinesOfBytes(Bytes bytes, uint32_t& fileKind)
{
    const bool wide = ReadAt<char16_t>(bytes) == kByteOrderMark;
    TRY(Require(!wide || bytes.size() % sizeof(char16_t) == 0, EFI_LOAD_ERROR));
    fileKind = wide ? TitleUnicode : TitleAscii;
    const Characters text(wide ? bytes.subspan(sizeof(kByteOrderMark)) : bytes, wide);

    Array<TEXT_LINE> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.Size(); i++) {
        if (text[i] != CHAR_CARRIAGE_RETURN && text[i] != CHAR_LINEFEED)
            continue;
        size_t length = 0;
        const LINE_END_KIND kind = LineEndAt(text, i, length);
        TRY(Allocated(lines.Append(TRY(LineOf(text, start, i, kind)))));
        i += length - 1;
        start = i + 1;
    }
    // The rest has no line end: after a final one it is the empty last line.
    TRY(Allocated(lines.Append(TRY(LineOf(text, start, text.Size(), LineEndNone)))));
    return lines;
}

EFI_STATUS WriteLines(std::span<const TEXT_LINE> lines, uint32_t fileKind,
                      FunctionRef<EFI_STATUS(Bytes)> write)
{
    const bool wide = fileKind == TitleUnicode;
    auto space = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(kWriteBufferSize)));
    WriteBuffer buffer(space.Span(), write);
    if (wide)
        TRY(buffer.Append(BytesOf(kByteOrderMark)));

    LINE_END_KIND previous = LineEndCrLf;
    for (size_t i = 0; i < lines.size(); i++) {
        const TEXT_LINE& line = lines[i];
        TRY(wide ? buffer.Append(BytesOf(line.Text.Span()))
                 : buffer.AppendNarrowed(line.Text.Span()));
        if (i + 1 == lines.size())
            break;
        previous = line.End == LineEndNone ? previous : line.End;
        const LINE_END_TEXT& end = kLineEnds[previous];
        TRY(wide ? buffer.Append(BytesOf(end.Characters)) : buffer.Append(BytesOf(end.Bytes)));
    }
    return buffer.Flush();
}

EFI_STATUS TextBufferSetFileName(WideView name)
{
    TRY(Require(EditorFileNameAllowed(name), EFI_INVALID_PARAMETER));
    WideString copy(name);
    TRY(Allocated(static_cast<bool>(copy)));
    FileBuffer().FileName = std::move(copy);
    return EFI_SUCCESS;
}

EFI_STATUS TextBufferLoad(WideView name, bool quiet)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    WHOLE_FILE file;
    LOAD_PROBLEM problem = LOAD_PROBLEM::None;
    const EFI_STATUS status = LoadWholeFile(name, file, problem);
    if (IsError(status)) {
        SetLoadMessage(problem, status);
        return status;
    }

    uint32_t kind = buffer.FileKind;
    Array<TEXT_LINE> lines;
    if (file.IsNew) {
        TRY(Allocated(lines.Append({})));
    } else {
        Result<Array<TEXT_LINE>> read = LinesOfBytes(file.Bytes.Span(), kind);
        if (!read && read.Status() == EFI_LOAD_ERROR)
            StatusBarSetMessage(u"File Format Wrong");
        lines = TRY(std::move(read));
    }
    if (name != buffer.FileName.View())
        TRY(TextBufferSetFileName(name));
    buffer.Lines = std::move(lines);
    buffer.FileKind = kind;
    buffer.ReadOnly = file.ReadOnly;
    ResetPositions(buffer);
    // An empty file has no line of its own; the one that it is shown with was added for editing.
    if (!quiet)
        StatusBarSetMessage(Format(u"%d Lines Read", file.Bytes ? buffer.NumLines() : 0));
    return EFI_SUCCESS;
}

EFI_STATUS TextBufferSave(WideView name)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const bool sameName = name == buffer.FileName.View();
    if (sameName && !buffer.FileModified)
        return EFI_SUCCESS;
    // A refusal is a failure, so that leaving after it keeps the changes.
    if (sameName && buffer.ReadOnly) {
        StatusBarSetMessage(u"Read Only File Can Not Be Saved");
        return EFI_ACCESS_DENIED;
    }
    if (buffer.FileKind == TitleAscii && HoldsWideCharacters(buffer.Lines.Span())) {
        StatusBarSetMessage(u"Characters Above 0xFF Can Not Be Saved As ASCII");
        return EFI_UNSUPPORTED;
    }

    TRY(SaveFileSafely(name, [&](SHELL_FILE_HANDLE file) {
        return WriteLines(buffer.Lines.Span(), buffer.FileKind,
                          [file](Bytes bytes) { return LibWriteFile(file, bytes); });
    }));
    buffer.FileModified = false;
    StatusBarSetMessage(Format(u"%d Lines Written", buffer.NumLines()));
    if (!sameName && TextBufferSetFileName(name) == EFI_OUT_OF_RESOURCES)
        return EFI_OUT_OF_RESOURCES;
    buffer.ReadOnly = false;
    return EFI_SUCCESS;
}

void TextCursorPlace()
{
    const TEXT_POSITION& cursor = FileBuffer().DisplayPosition;
    PlaceCursor(cursor.Column - 1, cursor.Row - 1);
}

void TextTitleDraw()
{
    const TEXT_FILE_BUFFER& buffer = FileBuffer();
    TitleBarDraw({.FileName = buffer.FileName.CStr(),
                  .Kind = buffer.FileKind,
                  .ReadOnly = buffer.ReadOnly,
                  .Modified = buffer.FileModified});
}

void TextBufferDraw()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const bool scrolled = buffer.LowVisibleRange != gTextEditor.Snapshotted.LowVisibleRange;
    if (gTextEditor.First || buffer.NeedRefresh || scrolled) {
        ShowCursor(false);
        for (size_t row = kFirstTextRow; row < gEditorScreen.Rows; row++) {
            const size_t index = LineIndexOnRow(row);
            TextLineDraw(index < buffer.NumLines() ? &buffer.Lines[index] : nullptr, row);
        }
    } else if (buffer.OnlyLineNeedRefresh) {
        ShowCursor(false);
        TextLineDraw(&buffer.CurrentLine(), buffer.DisplayPosition.Row);
    }
    MouseMarkerDraw();
    TextCursorPlace();
    ShowCursor(true);
    buffer.NeedRefresh = false;
    buffer.OnlyLineNeedRefresh = false;
}

} // namespace shell::debug1
