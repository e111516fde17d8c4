// Loading, saving and drawing the text editor's file.
#include "shell/commands/diagnostic/editors/text/text_buffer.h"
#include "base/byte_reader.h"
#include "base/format.h"
#include "shell/commands/diagnostic/debug/commands.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/support/shell_file.h"

namespace shell::debug1 {
namespace {

constexpr size_t kLargestAsciiCharacter = 0xFF;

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
        StatusBarSetMessage(status == EFI_LOAD_ERROR ? Msg::EditReadFailed : Msg::EditDiskError);
        break;
    case LOAD_PROBLEM::IsDirectory:
        StatusBarSetMessage(Msg::EditDirectory);
        break;
    case LOAD_PROBLEM::CannotRead:
        StatusBarSetMessage(Msg::EditReadFailed);
        break;
    case LOAD_PROBLEM::CannotCreate:
        if (status == EFI_WRITE_PROTECTED || status == EFI_NO_MEDIA ||
            status == EFI_MEDIA_CHANGED || status == EFI_ACCESS_DENIED)
            StatusBarSetMessage(Msg::EditorAccessDenied);
        else if (status == EFI_DEVICE_ERROR || status == EFI_VOLUME_CORRUPTED ||
                 status == EFI_VOLUME_FULL)
            StatusBarSetMessage(Msg::EditDiskError);
        else
            StatusBarSetMessage(Msg::EditNameOrDirectory);
        break;
    case LOAD_PROBLEM::CannotDelete:
        StatusBarSetMessage(Msg::EditorAccessDenied);
        break;
    case LOAD_PROBLEM::None:
        break;
    }
}

} // namespace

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

void TextBuffer::ResetPositions()
{
    Redraw.Status |= filePosition_ != TEXT_POSITION{};
    filePosition_ = {};
    lowVisibleRange_ = {};
    displayPosition_ = {};
    mousePosition_ = {};
    SetModified(false);
    Redraw.Text = true;
    Redraw.Line = false;
    Redraw.Mouse = true;
}

void TextBuffer::SetModified(bool modified)
{
    Redraw.Title |= fileModified_ != modified;
    fileModified_ = modified;
}

void TextBuffer::SetReadOnly(bool readOnly)
{
    Redraw.Title |= readOnly_ != readOnly;
    readOnly_ = readOnly;
}

void TextBuffer::SetFileKind(uint32_t kind)
{
    Redraw.Title |= fileKind_ != kind;
    fileKind_ = kind;
}

EFI_STATUS TextBuffer::TextBufferSetup()
{
    fileName_ = MakeUnusedNewFileName(u"txt");
    return Require(static_cast<bool>(fileName_), EFI_LOAD_ERROR);
}

EFI_STATUS TextBuffer::TextBufferSetFileName(WideView name)
{
    TRY(Require(EditorFileNameAllowed(name), EFI_INVALID_PARAMETER));
    WideString copy(name);
    TRY(Allocated(static_cast<bool>(copy)));
    Redraw.Title |= name != fileName_.View();
    fileName_ = std::move(copy);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::TextBufferLoad(WideView name, bool quiet)
{
    WHOLE_FILE file;
    LOAD_PROBLEM problem = LOAD_PROBLEM::None;
    const EFI_STATUS status = LoadWholeFile(name, file, problem);
    if (IsError(status)) {
        SetLoadMessage(problem, status);
        return status;
    }

    uint32_t kind = fileKind_;
    Array<TEXT_LINE> lines;
    if (file.IsNew) {
        TRY(Allocated(lines.Append({})));
    } else {
        Result<Array<TEXT_LINE>> read = LinesOfBytes(file.Bytes.Span(), kind);
        if (!read && read.Status() == EFI_LOAD_ERROR)
            StatusBarSetMessage(Msg::EditFormatWrong);
        lines = TRY(std::move(read));
    }
    if (name != fileName_.View())
        TRY(TextBufferSetFileName(name));
    lines_ = std::move(lines);
    SetFileKind(kind);
    SetReadOnly(file.ReadOnly);
    ResetPositions();
    // An empty file has no line of its own; the one that it is shown with was added for editing.
    if (!quiet)
        StatusBarSetMessage(
            Format(FetchHiiString(Msg::EditorLinesRead), file.Bytes ? NumLines() : 0));
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::TextBufferSave(WideView name, bool evenUnmodified)
{
    const bool sameName = name == fileName_.View();
    if (sameName && !fileModified_ && !evenUnmodified)
        return EFI_SUCCESS;
    if (const EFI_STATUS status = Write(name, sameName); IsError(status)) {
        if (evenUnmodified)
            TextBufferMarkModified();
        return status;
    }
    if (!sameName && TextBufferSetFileName(name) == EFI_OUT_OF_RESOURCES)
        return EFI_OUT_OF_RESOURCES;
    SetReadOnly(false);
    return EFI_SUCCESS;
}

// A refusal is a failure, so that leaving after it keeps the changes.
EFI_STATUS TextBuffer::Write(WideView name, bool sameName)
{
    if (sameName && readOnly_) {
        StatusBarSetMessage(Msg::EditorReadOnlyNotSaved);
        return EFI_ACCESS_DENIED;
    }
    if (fileKind_ == TitleAscii && HoldsWideCharacters(lines_.Span())) {
        StatusBarSetMessage(Msg::EditWideInAscii);
        return EFI_UNSUPPORTED;
    }

    TRY(SaveFileSafely(name, [&](SHELL_FILE_HANDLE file) {
        return WriteLines(lines_.Span(), fileKind_,
                          [file](Bytes bytes) { return LibWriteFile(file, bytes); });
    }));
    SetModified(false);
    StatusBarSetMessage(Format(FetchHiiString(Msg::EditorLinesWritten), NumLines()));
    return EFI_SUCCESS;
}

} // namespace shell::debug1
