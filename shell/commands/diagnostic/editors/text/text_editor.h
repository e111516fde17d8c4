// The text editor: a file as lines in memory, the cursor rules and editing actions on them, and the
// menu functions that the keys reach.
//
// Rows and columns are counted from 1. Screen row 1 is the title bar and row Rows the status bar;
// the rows between show one line each, without wrapping.
#pragma once

#include "base/array.h"
#include "base/function_ref.h"
#include "base/pool_string.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"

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

// What the refresh compares with, to draw only what changed.
struct TEXT_SNAPSHOT {
    WideString FileName;
    uint32_t FileKind = 0;
    TEXT_POSITION FilePosition;
    TEXT_POSITION LowVisibleRange;
    TEXT_POSITION MousePosition;
    bool FileModified = false;
    bool ModeInsert = false;
    bool ReadOnly = false;
};

// The one file being edited. It always holds a line once loaded.
struct TEXT_FILE_BUFFER {
    WideString FileName;
    uint32_t FileKind = TitleUnicode; // TitleAscii or TitleUnicode
    Array<TEXT_LINE> Lines;

    // DisplayPosition is the cursor's screen cell, FilePosition its place in the file (Column
    // Size + 1 is behind the last character), LowVisibleRange the line on the first text row and
    // the column in screen column 1.
    TEXT_POSITION DisplayPosition = {kFirstTextRow, 1};
    TEXT_POSITION FilePosition = {1, 1};
    TEXT_POSITION LowVisibleRange = {1, 1};
    TEXT_POSITION MousePosition = {kFirstTextRow, 1}; // the screen cell of the pointer's marker

    bool FileModified = false;
    bool ModeInsert = true;
    bool ReadOnly = false;

    // Which parts the next draw must redo.
    bool NeedRefresh = false;
    bool OnlyLineNeedRefresh = false;
    bool MouseNeedRefresh = false;

    TEXT_LINE& CurrentLine() { return Lines[FilePosition.Row - 1]; }
    size_t NumLines() const { return Lines.Size(); }
};

class TextEditor final : public EDITOR {
public:
    constexpr TextEditor();

    TEXT_FILE_BUFFER Buffer;
    TEXT_SNAPSHOT Snapshotted;
    TEXT_LINE Clipboard;
    bool HasClipboard = false;
    bool First = true;         // the next refresh draws everything
    bool MouseHandled = false; // in this pass of the key loop
    PointerScale Pointer;

    void Snapshot() override;
    void TakePointer(const EFI_SIMPLE_POINTER_STATE& state) override;
    void KeyArrived(bool understood) override { Buffer.MouseNeedRefresh = understood; }
    EFI_STATUS EditKey(const EFI_INPUT_KEY& key) override;
    void Refresh() override;
    bool Modified() const override { return Buffer.FileModified; }
};

extern constinit TextEditor gTextEditor;

inline TEXT_FILE_BUFFER& FileBuffer()
{
    return gTextEditor.Buffer;
}

// Loading and saving. Each failure leaves a status message that names it.
EFI_STATUS TextBufferSetFileName(WideView name);
EFI_STATUS TextBufferLoad(WideView name, bool quiet);
EFI_STATUS TextBufferSave(WideView name);

// The lines of a file's bytes: ASCII, or UCS-2 behind a byte-order mark. EFI_LOAD_ERROR for UCS-2
// of an odd length.
Result<Array<TEXT_LINE>> LinesOfBytes(Bytes bytes, uint32_t& fileKind);

// The bytes of the lines as a file of that kind, handed out in pieces.
EFI_STATUS WriteLines(std::span<const TEXT_LINE> lines, uint32_t fileKind,
                      FunctionRef<EFI_STATUS(Bytes)> write);

// Drawing.
void TextBufferDraw();
void MouseMarkerDraw();
void TextCursorPlace();
void TextTitleDraw();

// The cursor and the editing actions.
void TextCursorMoveTo(size_t row, size_t column);
void CursorLeft();
void CursorRight();
void CursorUp();
void CursorDown();
void CursorPageUp();
void CursorPageDown();
void CursorLineEnd();
EFI_STATUS EditKeyDispatch(const EFI_INPUT_KEY& key);
EFI_STATUS EditCutLine();
EFI_STATUS EditPasteLine();
bool TextSearch(WideView text, size_t offset);
EFI_STATUS TextReplaceAtCursor(WideView replacement, size_t searchLength);
EFI_STATUS TextReplaceAll(WideView search, WideView replacement, size_t offset);
void MouseMoveBy(int32_t columns, int32_t rows);

// The menu functions.
extern const EDITOR_KEYS kTextEditorKeys;

constexpr TextEditor::TextEditor() : EDITOR(kTextEditorKeys) {}

} // namespace shell::debug1
