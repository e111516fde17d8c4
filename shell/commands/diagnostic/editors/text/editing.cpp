// The cursor rules and the editing actions of the text editor.
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/text/text_buffer.h"

namespace shell::debug1 {
namespace {

// Gives the status of showing the message, so a refused key does not count as a failed edit.
EFI_STATUS RefuseReadOnly()
{
    return StatusBarSetMessage(Msg::EditReadOnly);
}

// Where a match of `text` begins in the line, from `from` on.
std::optional<size_t> FindInLine(const TEXT_LINE& line, WideView text, size_t from)
{
    const WideView characters(line.Text.Data(), line.Size());
    // A start behind the end is cut to the end: a cursor at column 5 of a 5-character line with an
    // offset of 1 asks for 6 and searches from 5.
    const size_t found = characters.find(text, std::min(from, characters.size()));
    return found == WideView::npos ? std::nullopt : std::optional(found);
}

// The line with every match from `from` on replaced, in one pass. The search goes on behind each
// replacement.
Result<Array<char16_t>> ReplacedLine(const TEXT_LINE& line, WideView search, WideView replacement,
                                     size_t from, size_t& count)
{
    // The search must not be empty, as `done` moves on by its length. Replacing "-" with "++" in
    // "a-b-c" appends "a", "++", "b", "++" and then the tail "c". Text in front of `from` is
    // copied too, because `done` starts at 0.
    const WideView characters(line.Text.Data(), line.Size());
    Array<char16_t> result;
    size_t done = 0;
    for (size_t at = characters.find(search, from); at != WideView::npos;
         at = characters.find(search, done)) {
        TRY(Allocated(result.AppendAll(characters.substr(done, at - done)) &&
                      result.AppendAll(replacement)));
        // Counted in the old text, so a replacement that contains the search, such as "aa" for
        // "a", is not matched again.
        done = at + search.size();
        count++;
    }
    // The result is empty here, not a copy of the line, so the caller must look at `count` before
    // using it.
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

// Redraw.Line draws the line the cursor is on, so it suits a change within that line alone; adding
// or removing a line shifts those below and needs the whole text.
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
    // `view` is the cursor's cell on the screen and `low` the first visible row and column; their
    // sum is the cursor's place in the file. With 20 rows, `low` at 10 and the cursor in cell 19,
    // a move to row 30 keeps the cell and makes `low` 11.
    TEXT_POSITION& view = displayPosition_;
    TEXT_POSITION& low = lowVisibleRange_;
    if (row >= low.Row + TextRowCount()) {
        // Below the view: the cursor keeps its row.
    } else if (row < low.Row) {
        // Cut to the target row so that `low` cannot fall below 0: from cell 5 a move to row 3
        // uses cell 3 and `low` becomes 0.
        view.Row = std::min(view.Row, row);
    } else {
        view.Row = row - low.Row;
    }
    // With 80 columns and `low` at 0, a move to column 100 puts the cursor in cell 79 and `low` at
    // 21.
    if (column >= low.Column + gEditorScreen.Columns)
        view.Column = gEditorScreen.Columns - 1;
    else if (column < low.Column)
        view.Column = std::min(view.Column, column);
    else
        view.Column = column - low.Column;

    const TEXT_POSITION newLow = {row - view.Row, column - view.Column};
    // Both comparisons need the old values, so they come before the assignments.
    Redraw.Status |= filePosition_ != TEXT_POSITION{row, column};
    Redraw.Text |= low != newLow;
    filePosition_ = {row, column};
    low = newLow;
}

// The wanted column is not remembered: going from column 10 through a line of 4 characters leaves
// the cursor at 4 on the longer lines beyond.
size_t TextBuffer::Limited(size_t column, size_t row) const
{
    return std::min(column, lines_[row].Size());
}

void TextBuffer::CursorLeft()
{
    const TEXT_POSITION at = filePosition_;
    if (at.Column > 0)
        TextCursorMoveTo(at.Row, at.Column - 1);
    else if (at.Row > 0)
        TextCursorMoveTo(at.Row - 1, lines_[at.Row - 1].Size());
}

// The cursor may stand behind the last character, where typing appends; one more step goes to the
// next line's start.
void TextBuffer::CursorRight()
{
    const TEXT_POSITION at = filePosition_;
    if (at.Column < EditedLine().Size())
        TextCursorMoveTo(at.Row, at.Column + 1);
    else if (at.Row + 1 < NumLines())
        TextCursorMoveTo(at.Row + 1, 0);
}

void TextBuffer::CursorUp()
{
    const TEXT_POSITION at = filePosition_;
    if (at.Row > 0)
        TextCursorMoveTo(at.Row - 1, Limited(at.Column, at.Row - 1));
}

void TextBuffer::CursorDown()
{
    const TEXT_POSITION at = filePosition_;
    if (at.Row + 1 < NumLines())
        TextCursorMoveTo(at.Row + 1, Limited(at.Column, at.Row + 1));
}

// A page, or to the last line when fewer follow.
void TextBuffer::CursorPageDown()
{
    const TEXT_POSITION at = filePosition_;
    // Cannot wrap, as the cursor's row is below NumLines(). On row 95 of 100 lines with 20 rows on
    // screen the gap is min(20, 4).
    const size_t gap = std::min(TextRowCount(), NumLines() - 1 - at.Row);
    TextCursorMoveTo(at.Row + gap, Limited(at.Column, at.Row + gap));
}

void TextBuffer::CursorPageUp()
{
    const TEXT_POSITION at = filePosition_;
    const size_t gap = std::min(TextRowCount(), at.Row);
    TextCursorMoveTo(at.Row - gap, Limited(at.Column, at.Row - gap));
}

void TextBuffer::CursorLineStart()
{
    TextCursorMoveTo(filePosition_.Row, 0);
}

void TextBuffer::CursorLineEnd()
{
    TextCursorMoveTo(filePosition_.Row, EditedLine().Size());
}

void TextBuffer::ToggleInsertMode()
{
    modeInsert_ = !modeInsert_;
    Redraw.Status = true;
}

// The marker stays within the text area.
void TextBuffer::MouseMoveBy(int32_t columns, int32_t rows)
{
    const auto moved = [](size_t place, int32_t by, size_t cells) {
        // Signed, so that 2 moved by -5 becomes 0 rather than a huge number.
        const int64_t wanted = static_cast<int64_t>(place) + by;
        return std::min(static_cast<size_t>(std::max<int64_t>(wanted, 0)), cells - 1);
    };
    mousePosition_.Column = moved(mousePosition_.Column, columns, gEditorScreen.Columns);
    mousePosition_.Row = moved(mousePosition_.Row, rows, TextRowCount());
}

// A click below the text goes to the last line, and one past a line's end goes to that end. The
// marker then jumps to the cursor's cell, from where the next movement counts.
void TextBuffer::MouseClick()
{
    const TEXT_POSITION& marker = mousePosition_;
    const size_t row = std::min(lowVisibleRange_.Row + marker.Row, NumLines() - 1);
    const size_t column = std::min(lowVisibleRange_.Column + marker.Column, lines_[row].Size());
    TextCursorMoveTo(row, column);
    mousePosition_ = displayPosition_;
}

// The lower line joins the one above it.
EFI_STATUS TextBuffer::JoinWithNext(size_t index)
{
    TEXT_LINE& upper = lines_[index];
    TEXT_LINE& lower = lines_[index + 1];
    // Appended before the lower line is removed, so a failure leaves both lines as they were.
    TRY(Allocated(upper.Text.AppendAll(lower.Text.Span())));
    lines_.Remove(index + 1);
    Changed(false);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditTypeChar(char16_t character)
{
    TEXT_LINE& line = EditedLine();
    const size_t index = filePosition_.Column;
    // Overwriting at the line's end has no character to replace and inserts instead.
    if (modeInsert_ || index >= line.Size())
        TRY(Allocated(line.Text.Insert(index, character)));
    else
        line.Text[index] = character;
    // Follows the insertion, since the line must already hold the character for the cursor to step
    // past it and not onto the next line.
    CursorRight();
    Changed(true);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditBackspace()
{
    const TEXT_POSITION at = filePosition_;
    if (at.Column == 0 && at.Row == 0)
        return EFI_SUCCESS;
    if (at.Column == 0) {
        Array<char16_t>& upper = lines_[at.Row - 1].Text;
        const size_t joinAt = upper.Size();
        // Room is made before the cursor moves, so that the append in JoinWithNext does not run
        // out of memory afterwards. With "ab" above "cd" the cursor goes to column 2 of "abcd".
        TRY(Allocated(upper.Reserve(joinAt + EditedLine().Size())));
        TextCursorMoveTo(at.Row - 1, joinAt);
        return JoinWithNext(at.Row - 1);
    }
    EditedLine().Text.Remove(at.Column - 1);
    CursorLeft();
    Changed(true);
    return EFI_SUCCESS;
}

// At a line's end the next line joins this one and the cursor stays; at the end of the last line
// nothing happens and the file is not marked as changed.
EFI_STATUS TextBuffer::EditDeleteKey()
{
    const TEXT_POSITION at = filePosition_;
    if (at.Column < EditedLine().Size()) {
        EditedLine().Text.Remove(at.Column);
        Changed(true);
        return EFI_SUCCESS;
    }
    if (at.Row + 1 == NumLines())
        return EFI_SUCCESS;
    return JoinWithNext(at.Row);
}

EFI_STATUS TextBuffer::EditSplitLine()
{
    const TEXT_POSITION at = filePosition_;
    TEXT_LINE tail;
    const std::span<char16_t> moved = EditedLine().Text.Span().subspan(at.Column);
    // Everything that can run out of memory happens before the line is cut, so a failure loses no
    // text, and the result of Insert below can be ignored. `moved` points into the line and must
    // be copied before Truncate.
    TRY(Allocated(tail.Text.AppendAll(moved) && lines_.Reserve(NumLines() + 1)));
    EditedLine().Text.Truncate(at.Column);
    (void)lines_.Insert(at.Row + 1, std::move(tail));
    TextCursorMoveTo(at.Row + 1, 0);
    Changed(false);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditCharacterKey(char16_t character)
{
    // These two are dropped without a message, unlike other characters that cannot be typed.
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
        return readOnly_ ? RefuseReadOnly() : EditCharacterKey(key.UnicodeChar);
    if (key.ScanCode == SCAN_DELETE)
        return readOnly_ ? RefuseReadOnly() : EditDeleteKey();
    // Looked up after the read-only checks, so the movement keys and the insert toggle also work
    // in a read-only file.
    const MOVEMENT movement = ScanKeyFunction(kMovementKeys, key.ScanCode);
    if (!movement)
        return StatusBarSetMessage(Msg::EditorUnknownCommand);
    (this->*movement)();
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditCutLine(std::optional<TEXT_LINE>& clipboard)
{
    if (readOnly_) {
        // The old clipboard goes too, so a paste after a refused cut cannot bring back an earlier
        // line.
        clipboard.reset();
        return RefuseReadOnly();
    }
    const size_t row = filePosition_.Row;
    const bool last = row + 1 == NumLines();
    if (last && EditedLine().Size() == 0) {
        StatusBarSetMessage(Msg::EditNothingToCut);
        return EFI_NOT_FOUND;
    }
    // The buffer keeps at least one line, and `row` must still exist after the removal. Cutting a
    // lone "abc" first adds an empty line, then removes row 0. Done before the clipboard is
    // touched, so a failure changes nothing there.
    if (last)
        TRY(Allocated(lines_.Append({})));
    clipboard = std::move(lines_[row]);
    lines_.Remove(row);
    TextCursorMoveTo(row, 0);
    Changed(false);
    return EFI_SUCCESS;
}

EFI_STATUS TextBuffer::EditPasteLine(const TEXT_LINE& line)
{
    if (readOnly_)
        return RefuseReadOnly();
    // A copy goes in, so the caller's line can be pasted again. It takes the cursor's row and
    // pushes the current line down.
    TEXT_LINE copy = {.End = line.End};
    TRY(Allocated(copy.Text.AppendAll(line.Text.Span()) &&
                  lines_.Insert(filePosition_.Row, std::move(copy))));
    TextCursorMoveTo(filePosition_.Row, 0);
    Changed(false);
    return EFI_SUCCESS;
}

// Searches from the cursor to the end of the file without wrapping round; a match cannot span two
// lines. An offset of 1 skips a match that begins at the cursor. If nothing is found the cursor
// stays.
bool TextBuffer::TextSearch(WideView text, size_t offset)
{
    const size_t row = filePosition_.Row;
    for (size_t index = row; index < NumLines(); index++) {
        const size_t from = index == row ? filePosition_.Column + offset : 0;
        if (const std::optional<size_t> found = FindInLine(lines_[index], text, from)) {
            TextCursorMoveTo(index, *found);
            return true;
        }
    }
    return false;
}

EFI_STATUS TextBuffer::TextReplaceAtCursor(WideView replacement, size_t searchLength)
{
    Array<char16_t>& text = EditedLine().Text;
    const size_t at = filePosition_.Column;
    // The caller must have a match of `searchLength` characters at the cursor. Reserving first
    // means a failure leaves the match in place: 10 characters with 3 replaced by 5 need room for
    // 12.
    TRY(Allocated(text.Reserve(text.Size() - searchLength + replacement.size())));
    text.Remove(at, searchLength);
    (void)text.InsertAll(at, replacement);
    Changed(true);
    return EFI_SUCCESS;
}

// Works from the cursor down and does not move it. Text in front of the cursor is kept, so its
// column stays within the line even when replacements shorten it.
EFI_STATUS TextBuffer::TextReplaceAll(WideView search, WideView replacement, size_t offset)
{
    const size_t row = filePosition_.Row;
    for (size_t index = row; index < NumLines(); index++) {
        TEXT_LINE& line = lines_[index];
        const size_t from = index == row ? filePosition_.Column + offset : 0;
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
