// The file that the text editor edits: its lines in memory, the cursor, and the actions that load,
// save and change it. Each action notes in Redraw what the screen must show again.
//
// Lines and columns count from 0. Where a line or a column is shown is the view's business; the
// buffer keeps only the cursor's place in the view, so that scrolling follows the rules of a screen
// of TextRowCount() rows and gEditorScreen.Columns columns.
#pragma once

#include <optional>

#include "base/array.h"
#include "base/function_ref.h"
#include "base/pool_string.h"
#include "base/result.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "uefi/protocol/simple_text_input.h"

namespace shell::debug1 {

// The line end that a line was read with, and is written with.
enum LINE_END_KIND : uint32_t {
    LineEndNone, // the last line, or a line made by editing: it takes the end of the line before
    LineEndLf,
    LineEndCr,
    LineEndCrLf,
    LineEndLfCr,
};

struct TEXT_LINE {
    Array<char16_t> Text; // without its line end
    LINE_END_KIND End = LineEndNone;

    size_t Size() const { return Text.Size(); }
};

struct TEXT_POSITION {
    size_t Row = 0;
    size_t Column = 0;

    bool operator==(const TEXT_POSITION&) const = default;
};

// What the next refresh must draw again. A new buffer has nothing on the screen yet.
struct TEXT_REDRAW {
    bool Title = true;  // name, kind, read-only or modified mark
    bool Status = true; // the cursor's place or the insert mode
    bool Text = true;   // every row of the text area
    bool Line = false;  // only the cursor's row
    bool Mouse = false; // the pointer's marker

    void All() { Title = Status = Text = true; }
};

// The lines of a file's bytes: ASCII, or UCS-2 behind a byte-order mark. EFI_LOAD_ERROR for UCS-2
// of an odd length.
Result<Array<TEXT_LINE>> LinesOfBytes(Bytes bytes, uint32_t& fileKind);

// The bytes of the lines as a file of that kind, handed out in pieces.
EFI_STATUS WriteLines(std::span<const TEXT_LINE> lines, uint32_t fileKind,
                      FunctionRef<EFI_STATUS(Bytes)> write);

// The one file being edited. It always holds a line once loaded. Its state is its own: what changes
// it goes through its members, which note in Redraw what to draw again; failures that the user
// should see leave a status message.
class TextBuffer {
public:
    // What the next refresh must draw; the view clears what it drew.
    TEXT_REDRAW Redraw;

    const WideString& FileName() const { return fileName_; }
    uint32_t FileKind() const { return fileKind_; } // TitleAscii or TitleUnicode
    std::span<const TEXT_LINE> Lines() const { return lines_.Span(); }
    size_t NumLines() const { return lines_.Size(); }
    const TEXT_LINE& CurrentLine() const { return lines_[filePosition_.Row]; }

    // The cursor's place in the file (Column Size() is behind the last character), the line and
    // column shown first, the cursor's cell in the text area, and the pointer marker's cell there.
    TEXT_POSITION FilePosition() const { return filePosition_; }
    TEXT_POSITION LowVisibleRange() const { return lowVisibleRange_; }
    TEXT_POSITION DisplayPosition() const { return displayPosition_; }
    TEXT_POSITION MousePosition() const { return mousePosition_; }

    bool FileModified() const { return fileModified_; }
    bool ModeInsert() const { return modeInsert_; }
    bool ReadOnly() const { return readOnly_; }

    // Names a new file, as the editor starts. EFI_LOAD_ERROR when no name can be found.
    EFI_STATUS TextBufferSetup();
    EFI_STATUS TextBufferSetFileName(WideView name);
    EFI_STATUS TextBufferLoad(WideView name, bool quiet);
    // Saving under the buffer's own name writes only a modified buffer, unless `evenUnmodified`;
    // a failure then leaves the buffer modified.
    EFI_STATUS TextBufferSave(WideView name, bool evenUnmodified = false);
    void TextBufferMarkModified() { SetModified(true); }
    void SetFileKind(uint32_t kind);

    // The one place that moves the cursor; the view scrolls as little as it must.
    void TextCursorMoveTo(size_t row, size_t column);
    void CursorLeft();
    void CursorRight();
    void CursorUp();
    void CursorDown();
    void CursorPageUp();
    void CursorPageDown();
    void CursorLineStart();
    void CursorLineEnd();
    void ToggleInsertMode();
    void MouseMoveBy(int32_t columns, int32_t rows);
    // The cursor goes to the character under the marker, or behind the end of its line.
    void MouseClick();

    EFI_STATUS EditKeyDispatch(const EFI_INPUT_KEY& key);
    // The cut line takes the clipboard's place; a refused cut empties it. EFI_NOT_FOUND when there
    // is nothing to cut.
    EFI_STATUS EditCutLine(std::optional<TEXT_LINE>& clipboard);
    // Above the cursor's line.
    EFI_STATUS EditPasteLine(const TEXT_LINE& line);

    // From `offset` characters behind the cursor on; the cursor goes to the match.
    bool TextSearch(WideView text, size_t offset);
    EFI_STATUS TextReplaceAtCursor(WideView replacement, size_t searchLength);
    EFI_STATUS TextReplaceAll(WideView search, WideView replacement, size_t offset);

private:
    TEXT_LINE& EditedLine() { return lines_[filePosition_.Row]; }
    void ResetPositions();
    void SetModified(bool modified);
    void SetReadOnly(bool readOnly);
    EFI_STATUS Write(WideView name, bool sameName);
    void Changed(bool onlyThisLine);
    EFI_STATUS JoinWithNext(size_t index);
    EFI_STATUS EditCharacterKey(char16_t character);
    EFI_STATUS EditTypeChar(char16_t character);
    EFI_STATUS EditBackspace();
    EFI_STATUS EditDeleteKey();
    EFI_STATUS EditSplitLine();
    size_t Limited(size_t column, size_t row) const;

    WideString fileName_;
    uint32_t fileKind_ = TitleUnicode;
    Array<TEXT_LINE> lines_;
    TEXT_POSITION filePosition_;
    TEXT_POSITION lowVisibleRange_;
    TEXT_POSITION displayPosition_;
    TEXT_POSITION mousePosition_;
    bool fileModified_ = false;
    bool modeInsert_ = true;
    bool readOnly_ = false;
};

} // namespace shell::debug1
