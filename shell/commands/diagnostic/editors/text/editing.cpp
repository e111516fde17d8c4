// The cursor rules and the editing actions of the text editor.
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/text/text_buffer.h"

namespace shell::debug1 {
namespace {

EFI_STATUS RefuseReadOnly()
{
    return StatusBarSetMessage(Msg::EditReadOnly);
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

// Delete, which changes the file, is dealt with apart.
using MOVEMENT = void (TextBuffer::*)();
constexpr auto kMovementKeys = ScanKeyTable<MOVEMENT>({
    {SCAN_UP, &TextBuffer::CursorUp},
    {SCAN_DOWN, &TextBuffer::CursorDown},
    {SCAN_RIGHT, &TextBuffer::CursorRight},
    {SCAN_LEFT, &TextBuffer::CursorLeft},
    {SCAN_HOME, &TextBuffer::CursorLineStart},
    {SCAN_END, &TextBuffer::CursorLineEnd},
    {SCAN_INSERT, &TextBuffer::ToggleInsertMode},
    {SCAN_PAGE_UP, &TextBuffer::CursorPageUp},
    {SCAN_PAGE_DOWN, &TextBuffer::CursorPageDown},
});

} // namespace

void TextBuffer::Changed(bool onlyThisLine)
{
    TextBufferMarkModified();
    if (onlyThisLine)
        Redraw.Line = true;
    else
        Redraw.Text = true;
}

// Past an edge the view scrolls by the distance moved while the cursor keeps its cell; a move to
// the right of the view puts it on the last column.
void TextBuffer::TextCursorMoveTo(size_t row, size_t column)
{
    TEXT_POSITION& view = DisplayPosition;
    TEXT_POSITION& low = LowVisibleRange;
    if (row >= low.Row + TextRowCount()) {
        // Below the view: the cursor keeps its row.
    } else if (row < low.Row) {
        view.Row = std::min(view.Row, row);
    } else {
        view.Row = row - low.Row;
    }
    if (column >= low.Column + gEditorScreen.Columns)
        view.Column = gEditorScreen.Columns - 1;
    else if (column < low.Column)
        view.Column = std::min(view.Column, column);
    else
        view.Column = column - low.Column;

    const TEXT_POSITION newLow = {row - view.Row, column - view.Column};
    Redraw.Status |= FilePosition != TEXT_POSITION{row, column};
    Redraw.Text |= low != newLow;
    FilePosition = {row, column};
    low = newLow;
}

size_t TextBuffer::Limited(size_t column, size_t row) const
{
    return std::min(column, Lines[row].Size());
}

void TextBuffer::CursorLeft()
{
    const TEXT_POSITION at = FilePosition;
    if (at.Column > 0)
        TextCursorMoveTo(at.Row, at.Column - 1);
    else if (at.Row > 0)
        TextCursorMoveTo(at.Row - 1, Lines[at.Row - 1].Size());
}

void TextBuffer::CursorRight()
{
    const TEXT_POSITION at = FilePosition;
    if (at.Column < CurrentLine().Size())
        TextCursorMoveTo(at.Row, at.Column + 1);
    else if (at.Row + 1 < NumLines())
        TextCursorMoveTo(at.Row + 1, 0);
}

void TextBuffer::CursorUp()
{
    const TEXT_POSITION at = FilePosition;
    if (at.Row > 0)
        TextCursorMoveTo(at.Row - 1, Limited(at.Column, at.Row - 1));
}

void TextBuffer::CursorDown()
{
    const TEXT_POSITION at = FilePosition;
    if (at.Row + 1 < NumLines())
        TextCursorMoveTo(at.Row + 1, Limited(at.Column, at.Row + 1));
}

// A page, or to the last line when fewer follow.
void TextBuffer::CursorPageDown()
{
    const TEXT_POSITION at = FilePosition;
    const size_t gap = std::min(TextRowCount(), NumLines() - 1 - at.Row);
    TextCursorMoveTo(at.Row + gap, Limited(at.Column, at.Row + gap));
}

void TextBuffer::CursorPageUp()
{
    const TEXT_POSITION at = FilePosition;
    const size_t gap = std::min(TextRowCount(), at.Row);
    TextCursorMoveTo(at.Row - gap, Limited(at.Column, at.Row - gap));
}

void TextBuffer::CursorLineStart()
{
    TextCursorMoveTo(FilePosition.Row, 0);
}

void TextBuffer::CursorLineEnd()
{
    TextCursorMoveTo(FilePosition.Row, CurrentLine().Size());
}

void TextBuffer::ToggleInsertMode()
{
    ModeInsert = !ModeInsert;
    Redraw.Status = true;
}

// The marker stays within the text area.
void TextBuffer::MouseMoveBy(int32_t columns, int32_t rows)
{
    const auto moved = [](size_t place, int32_t by, size_t cells) {
        const int64_t wanted = static_cast<int64_t>(place) + by;
        return std::min(static_cast<size_t>(std::max<int64_t>(wanted, 0)), cells - 1);
    };
    MousePosition.Column = moved(MousePosition.Column, columns, gEditorScreen.Columns);
    MousePosition.Row = moved(MousePosition.Row, rows, TextRowCount());
}

// The lower line joins the one above it.
EFI_STATUS TextBuffer::JoinWithNext(size_t index)
{
    TEXT_LINE& upper = Lines[index];
    TEXT_LINE& lower = Lines[index + 1];
    TRY(Allocated(upper.Text.AppendAll(lower.Text.Span())));
    Lines.Remove(index + 1);
    Changed(false);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditTypeChar(char16_t character)
{
    TEXT_LINE& line = CurrentLine();
    const size_t index = FilePosition.Column;
    if (ModeInsert || index >= line.Size())
        TRY(Allocated(line.Text.Insert(index, character)));
    else
        line.Text[index] = character;
    CursorRight();
    Changed(true);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditBackspace()
{
    const TEXT_POSITION at = FilePosition;
    if (at.Column == 0 && at.Row == 0)
        return EFI_SUCCESS;
    if (at.Column == 0) {
        Array<char16_t>& upper = Lines[at.Row - 1].Text;
        const size_t joinAt = upper.Size();
        TRY(Allocated(upper.Reserve(joinAt + CurrentLine().Size())));
        TextCursorMoveTo(at.Row - 1, joinAt);
        return JoinWithNext(at.Row - 1);
    }
    CurrentLine().Text.Remove(at.Column - 1);
    CursorLeft();
    Changed(true);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditDeleteKey()
{
    const TEXT_POSITION at = FilePosition;
    if (at.Column < CurrentLine().Size()) {
        CurrentLine().Text.Remove(at.Column);
        Changed(true);
        return EFI_SUCCESS;
    }
    if (at.Row + 1 == NumLines())
        return EFI_SUCCESS;
    return JoinWithNext(at.Row);
}

EFI_STATUS TextBuffer::EditSplitLine()
{
    const TEXT_POSITION at = FilePosition;
    TEXT_LINE tail;
    const std::span<char16_t> moved = CurrentLine().Text.Span().subspan(at.Column);
    TRY(Allocated(tail.Text.AppendAll(moved) && Lines.Reserve(NumLines() + 1)));
    CurrentLine().Text.Truncate(at.Column);
    (void)Lines.Insert(at.Row + 1, std::move(tail));
    TextCursorMoveTo(at.Row + 1, 0);
    Changed(false);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditCharacterKey(char16_t character)
{
    if (character == 0 || character == CHAR_TAB)
        return EFI_SUCCESS;
    if (character == CHAR_BACKSPACE)
        return EditBackspace();
    if (character == CHAR_LINEFEED || character == CHAR_CARRIAGE_RETURN)
        return EditSplitLine();
    if (CharIsTypedAscii(character))
        return EditTypeChar(character);
    return StatusBarSetMessage(Msg::EditorUnknownCommand);
}

EFI_STATUS TextBuffer::EditKeyDispatch(const EFI_INPUT_KEY& key)
{
    if (key.ScanCode == SCAN_NULL)
        return ReadOnly ? RefuseReadOnly() : EditCharacterKey(key.UnicodeChar);
    if (key.ScanCode == SCAN_DELETE)
        return ReadOnly ? RefuseReadOnly() : EditDeleteKey();
    const MOVEMENT movement = ScanKeyFunction(kMovementKeys, key.ScanCode);
    if (!movement)
        return StatusBarSetMessage(Msg::EditorUnknownCommand);
    (this->*movement)();
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditCutLine(std::optional<TEXT_LINE>& clipboard)
{
    if (ReadOnly) {
        clipboard.reset();
        return RefuseReadOnly();
    }
    const size_t row = FilePosition.Row;
    const bool last = row + 1 == NumLines();
    if (last && CurrentLine().Size() == 0) {
        StatusBarSetMessage(Msg::EditNothingToCut);
        return EFI_NOT_FOUND;
    }
    if (last)
        TRY(Allocated(Lines.Append({})));
    clipboard = std::move(Lines[row]);
    Lines.Remove(row);
    TextCursorMoveTo(row, 0);
    Changed(false);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditPasteLine(const TEXT_LINE& line)
{
    if (ReadOnly)
        return RefuseReadOnly();
    TEXT_LINE copy = {.End = line.End};
    TRY(Allocated(copy.Text.AppendAll(line.Text.Span()) &&
                  Lines.Insert(FilePosition.Row, std::move(copy))));
    TextCursorMoveTo(FilePosition.Row, 0);
    Changed(false);
    return EFI_SUCCESS;
}

bool TextBuffer::TextSearch(WideView text, size_t offset)
{
    const size_t row = FilePosition.Row;
    for (size_t index = row; index < NumLines(); index++) {
        const size_t from = index == row ? FilePosition.Column + offset : 0;
        if (const std::optional<size_t> found = FindInLine(Lines[index], text, from)) {
            TextCursorMoveTo(index, *found);
            return true;
        }
    }
    return false;
}

EFI_STATUS TextBuffer::TextReplaceAtCursor(WideView replacement, size_t searchLength)
{
    Array<char16_t>& text = CurrentLine().Text;
    const size_t at = FilePosition.Column;
    TRY(Allocated(text.Reserve(text.Size() - searchLength + replacement.size())));
    text.Remove(at, searchLength);
    (void)text.InsertAll(at, replacement);
    Changed(true);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::TextReplaceAll(WideView search, WideView replacement, size_t offset)
{
    const size_t row = FilePosition.Row;
    for (size_t index = row; index < NumLines(); index++) {
        TEXT_LINE& line = Lines[index];
        const size_t from = index == row ? FilePosition.Column + offset : 0;
        size_t count = 0;
        Array<char16_t> replaced =
            TRY(ReplacedLine(line, search, replacement, std::min(from, line.Size()), count));
        if (count > 0) {
            line.Text = std::move(replaced);
            // Lines already replaced count as changes should memory run out further on.
            TextBufferMarkModified();
        }
    }
    Changed(false);
    return EFI_SUCCESS;
}

} // namespace shell::debug1
