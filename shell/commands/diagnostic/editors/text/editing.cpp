// The cursor rules and the editing actions of the text editor.
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/text/text_editor.h"

namespace shell::debug1 {
namespace {

EFI_STATUS RefuseReadOnly()
{
    return StatusBarSetMessage(u"Read Only File Can Not Be Modified");
}

void MarkModified(bool onlyThisLine)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    buffer.FileModified = true;
    if (onlyThisLine)
        buffer.OnlyLineNeedRefresh = true;
    else
        buffer.NeedRefresh = true;
}

// The lower line joins the one above it.
EFI_STATUS JoinWithNext(size_t index)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    TEXT_LINE& upper = buffer.Lines[index];
    TEXT_LINE& lower = buffer.Lines[index + 1];
    TRY(Allocated(upper.Text.AppendAll(lower.Text.Span())));
    buffer.Lines.Remove(index + 1);
    MarkModified(false);
    buffer.OnlyLineNeedRefresh = false;
    return EFI_SUCCESS;
}

EFI_STATUS EditTypeChar(char16_t character)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    TEXT_LINE& line = buffer.CurrentLine();
    const size_t index = buffer.FilePosition.Column - 1;
    if (buffer.ModeInsert || index >= line.Size())
        TRY(Allocated(line.Text.Insert(index, character)));
    else
        line.Text[index] = character;
    CursorRight();
    MarkModified(true);
    return EFI_SUCCESS;
}

EFI_STATUS EditBackspace()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const TEXT_POSITION at = buffer.FilePosition;
    if (at.Column == 1 && at.Row == 1)
        return EFI_SUCCESS;
    if (at.Column == 1) {
        const size_t joinAt = buffer.Lines[at.Row - 2].Size() + 1;
        TRY(Allocated(
            buffer.Lines[at.Row - 2].Text.Reserve(joinAt - 1 + buffer.CurrentLine().Size())));
        TextCursorMoveTo(at.Row - 1, joinAt);
        return JoinWithNext(at.Row - 2);
    }
    buffer.CurrentLine().Text.Remove(at.Column - 2);
    CursorLeft();
    MarkModified(true);
    return EFI_SUCCESS;
}

EFI_STATUS EditDeleteKey()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const TEXT_POSITION at = buffer.FilePosition;
    if (at.Column <= buffer.CurrentLine().Size()) {
        buffer.CurrentLine().Text.Remove(at.Column - 1);
        MarkModified(true);
        return EFI_SUCCESS;
    }
    if (at.Row == buffer.NumLines())
        return EFI_SUCCESS;
    return JoinWithNext(at.Row - 1);
}

EFI_STATUS EditSplitLine()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const TEXT_POSITION at = buffer.FilePosition;
    TEXT_LINE tail;
    const std::span<char16_t> moved = buffer.CurrentLine().Text.Span().subspan(at.Column - 1);
    TRY(Allocated(tail.Text.AppendAll(moved) && buffer.Lines.Reserve(buffer.NumLines() + 1)));
    buffer.CurrentLine().Text.Truncate(at.Column - 1);
    (void)buffer.Lines.Insert(at.Row, std::move(tail));
    TextCursorMoveTo(at.Row + 1, 1);
    MarkModified(false);
    buffer.OnlyLineNeedRefresh = false;
    return EFI_SUCCESS;
}

EFI_STATUS EditCharacterKey(char16_t character)
{
    if (character == 0 || character == CHAR_TAB)
        return EFI_SUCCESS;
    if (character == CHAR_BACKSPACE)
        return EditBackspace();
    if (character == CHAR_LINEFEED || character == CHAR_CARRIAGE_RETURN)
        return EditSplitLine();
    if (CharIsTypedAscii(character))
        return EditTypeChar(character);
    return StatusBarSetMessage(u"Unknown Command");
}

size_t Limited(size_t column, size_t row)
{
    return std::min(column, FileBuffer().Lines[row - 1].Size() + 1);
}

// Where a match of `text` begins in the line, from `from` on.
std::optional<size_t> FindInLine(const TEXT_LINE& line, WideView text, size_t from)
{
    const WideView characters(line.Text.Data(), line.Size());
    const size_t found = characters.find(text, std::min(from, characters.size()));
    return found == WideView::npos ? std::nullopt : std::optional(found);
}

// The line with every match from `from` on replaced, in one pass. The search goes on behind each
// replacement.
Result<Array<char16_t>> ReplacedLine(const TEXT_LINE& line, WideView search, WideView replacement,
                                     size_t from, size_t& count)
{
    const WideView characters(line.Text.Data(), line.Size());
    Array<char16_t> result;
    size_t done = 0;
    for (size_t at = characters.find(search, from); at != WideView::npos;
         at = characters.find(search, done)) {
        TRY(Allocated(result.AppendAll(characters.substr(done, at - done)) &&
                      result.AppendAll(replacement)));
        done = at + search.size();
        count++;
    }
    if (count == 0)
        return result;
    TRY(Allocated(result.AppendAll(characters.substr(done))));
    return result;
}

} // namespace

void TextCursorMoveTo(size_t row, size_t column)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    TEXT_POSITION& display = buffer.DisplayPosition;
    TEXT_POSITION& file = buffer.FilePosition;
    TEXT_POSITION& low = buffer.LowVisibleRange;

    if (row > low.Row + TextRowCount() - 1) {
        // Below the view: it scrolls, and the cursor keeps its screen row.
    } else if (row < low.Row) {
        if (row + 1 < display.Row)
            display.Row = row + 1;
    } else {
        display.Row = display.Row + row - file.Row;
    }
    file.Row = row;
    low.Row = row + kFirstTextRow - display.Row;

    if (column > low.Column + gEditorScreen.Columns - 1) {
        display.Column = gEditorScreen.Columns;
    } else if (column < low.Column) {
        display.Column = std::min(display.Column, column);
    } else {
        display.Column = display.Column + column - file.Column;
    }
    file.Column = column;
    low.Column = column + 1 - display.Column;
}

void CursorLeft()
{
    const TEXT_POSITION at = FileBuffer().FilePosition;
    if (at.Column > 1)
        TextCursorMoveTo(at.Row, at.Column - 1);
    else if (at.Row > 1)
        TextCursorMoveTo(at.Row - 1, FileBuffer().Lines[at.Row - 2].Size() + 1);
}

void CursorRight()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const TEXT_POSITION at = buffer.FilePosition;
    if (at.Column <= buffer.CurrentLine().Size())
        TextCursorMoveTo(at.Row, at.Column + 1);
    else if (at.Row < buffer.NumLines())
        TextCursorMoveTo(at.Row + 1, 1);
}

void CursorUp()
{
    const TEXT_POSITION at = FileBuffer().FilePosition;
    if (at.Row > 1)
        TextCursorMoveTo(at.Row - 1, Limited(at.Column, at.Row - 1));
}

void CursorDown()
{
    const TEXT_POSITION at = FileBuffer().FilePosition;
    if (at.Row < FileBuffer().NumLines())
        TextCursorMoveTo(at.Row + 1, Limited(at.Column, at.Row + 1));
}

void CursorPageDown()
{
    const TEXT_POSITION at = FileBuffer().FilePosition;
    const size_t lines = FileBuffer().NumLines();
    const size_t gap = lines >= at.Row + TextRowCount() ? TextRowCount() : lines - at.Row;
    TextCursorMoveTo(at.Row + gap, Limited(at.Column, at.Row + gap));
}

void CursorPageUp()
{
    const TEXT_POSITION at = FileBuffer().FilePosition;
    const size_t gap = std::min(TextRowCount(), at.Row - 1);
    TextCursorMoveTo(at.Row - gap, Limited(at.Column, at.Row - gap));
}

void CursorLineEnd()
{
    const TEXT_POSITION at = FileBuffer().FilePosition;
    TextCursorMoveTo(at.Row, FileBuffer().CurrentLine().Size() + 1);
}

namespace {

void CursorLineStart()
{
    TextCursorMoveTo(FileBuffer().FilePosition.Row, 1);
}

void ToggleInsertMode()
{
    FileBuffer().ModeInsert = !FileBuffer().ModeInsert;
}

// Delete, which changes the file, is dealt with apart.
using MOVEMENT = void (*)();
constexpr auto kMovementKeys = ScanKeyTable<MOVEMENT>({
    {SCAN_UP, CursorUp},
    {SCAN_DOWN, CursorDown},
    {SCAN_RIGHT, CursorRight},
    {SCAN_LEFT, CursorLeft},
    {SCAN_HOME, CursorLineStart},
    {SCAN_END, CursorLineEnd},
    {SCAN_INSERT, ToggleInsertMode},
    {SCAN_PAGE_UP, CursorPageUp},
    {SCAN_PAGE_DOWN, CursorPageDown},
});

} // namespace

EFI_STATUS EditKeyDispatch(const EFI_INPUT_KEY& key)
{
    const bool readOnly = FileBuffer().ReadOnly;
    if (key.ScanCode == SCAN_NULL)
        return readOnly ? RefuseReadOnly() : EditCharacterKey(key.UnicodeChar);
    if (key.ScanCode == SCAN_DELETE)
        return readOnly ? RefuseReadOnly() : EditDeleteKey();
    const MOVEMENT movement = ScanKeyFunction(kMovementKeys, key.ScanCode);
    if (!movement)
        return StatusBarSetMessage(u"Unknown Command");
    movement();
    return EFI_SUCCESS;
}

EFI_STATUS EditCutLine()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    if (buffer.ReadOnly) {
        // The refused cut still takes the clipboard's place.
        gTextEditor.Clipboard = {};
        gTextEditor.HasClipboard = false;
        return RefuseReadOnly();
    }
    const size_t row = buffer.FilePosition.Row;
    const bool last = row == buffer.NumLines();
    if (last && buffer.CurrentLine().Size() == 0) {
        StatusBarSetMessage(u"Nothing to Cut");
        return EFI_NOT_FOUND;
    }
    if (last)
        TRY(Allocated(buffer.Lines.Append({})));
    gTextEditor.Clipboard = std::move(buffer.Lines[row - 1]);
    gTextEditor.HasClipboard = true;
    buffer.Lines.Remove(row - 1);
    TextCursorMoveTo(row, 1);
    MarkModified(false);
    buffer.OnlyLineNeedRefresh = false;
    return EFI_SUCCESS;
}

EFI_STATUS EditPasteLine()
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    if (buffer.ReadOnly)
        return RefuseReadOnly();
    TEXT_LINE copy = {.End = gTextEditor.Clipboard.End};
    TRY(Allocated(copy.Text.AppendAll(gTextEditor.Clipboard.Text.Span()) &&
                  buffer.Lines.Insert(buffer.FilePosition.Row - 1, std::move(copy))));
    TextCursorMoveTo(buffer.FilePosition.Row, 1);
    MarkModified(false);
    buffer.OnlyLineNeedRefresh = false;
    return EFI_SUCCESS;
}

bool TextSearch(WideView text, size_t offset)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const size_t row = buffer.FilePosition.Row;
    for (size_t index = row - 1; index < buffer.NumLines(); index++) {
        const size_t from = index == row - 1 ? buffer.FilePosition.Column - 1 + offset : 0;
        if (const std::optional<size_t> found = FindInLine(buffer.Lines[index], text, from)) {
            TextCursorMoveTo(index + 1, *found + 1);
            TextBufferDraw();
            return true;
        }
    }
    return false;
}

EFI_STATUS TextReplaceAtCursor(WideView replacement, size_t searchLength)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    Array<char16_t>& text = buffer.CurrentLine().Text;
    const size_t at = buffer.FilePosition.Column - 1;
    TRY(Allocated(text.Reserve(text.Size() - searchLength + replacement.size())));
    text.Remove(at, searchLength);
    (void)text.InsertAll(at, replacement);
    MarkModified(true);
    TextTitleDraw();
    TextCursorPlace();
    TextBufferDraw();
    return EFI_SUCCESS;
}

EFI_STATUS TextReplaceAll(WideView search, WideView replacement, size_t offset)
{
    TEXT_FILE_BUFFER& buffer = FileBuffer();
    const size_t row = buffer.FilePosition.Row;
    for (size_t index = row - 1; index < buffer.NumLines(); index++) {
        const size_t from = index == row - 1 ? buffer.FilePosition.Column - 1 + offset : 0;
        size_t count = 0;
        Array<char16_t> replaced =
            TRY(ReplacedLine(buffer.Lines[index], search, replacement,
                             std::min(from, buffer.Lines[index].Size()), count));
        if (count > 0) {
            buffer.Lines[index].Text = std::move(replaced);
            // Lines already replaced count as changes should memory run out further on.
            buffer.FileModified = true;
        }
    }
    MarkModified(false);
    TextBufferDraw();
    return EFI_SUCCESS;
}

// The marker stays within the text area.
void MouseMoveBy(int32_t columns, int32_t rows)
{
    TEXT_POSITION& marker = FileBuffer().MousePosition;
    const auto moved = [](size_t place, int32_t by, size_t least, size_t most) {
        const int64_t wanted = static_cast<int64_t>(place) + by;
        return std::clamp<size_t>(static_cast<size_t>(std::max<int64_t>(wanted, 0)), least, most);
    };
    marker.Column = moved(marker.Column, columns, 1, gEditorScreen.Columns);
    marker.Row = moved(marker.Row, rows, kFirstTextRow, gEditorScreen.Rows - 1);
}

} // namespace shell::debug1
