// Drawing the text editor's screen: only what the buffer's Redraw asks for.
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/text/text_editor.h"

namespace shell::debug1 {
namespace {

// A line is drawn in pieces of this many characters.
constexpr size_t kDrawPiece = 256;

// The console's row of the first row of the text area.
constexpr size_t kTextAreaTop = kFirstTextRow - 1;

} // namespace

// The visible part of a line, padded to the screen's width, with control characters shown safely.
void TextEditor::TextLineDraw(const TEXT_LINE* line, size_t row)
{
    const size_t width = gEditorScreen.Columns;
    std::array<char16_t, kDrawPiece> shown = {};
    const size_t first = Buffer.LowVisibleRange().Column;
    PlaceCursor(0, kTextAreaTop + row);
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

// The cell of the text area as the text shows it, in the given colours.
void TextEditor::DrawCell(TEXT_POSITION cell, size_t attribute)
{
    const size_t line = Buffer.LowVisibleRange().Row + cell.Row;
    const size_t index = Buffer.LowVisibleRange().Column + cell.Column;
    const bool hasCharacter = line < Buffer.NumLines() && index < Buffer.Lines()[line].Size();
    const char16_t shown = hasCharacter ? ShownCharacter(Buffer.Lines()[line].Text[index]) : u' ';
    SetAttribute(attribute);
    WriteAt(cell.Column, kTextAreaTop + cell.Row, WideView(&shown, 1));
}

// The old cell is drawn as the text shows it, unless the pointer moved within its cell.
void TextEditor::MouseMarkerDraw()
{
    if (!gEditorScreen.Pointer || !std::exchange(Buffer.Redraw.Mouse, false))
        return;
    const TEXT_POSITION old = markerDrawnAt_;
    if (Buffer.MousePosition() == old && mouseHandled_)
        return;
    const size_t normal = gEditorScreen.Colours;
    if (old.Row < TextRowCount())
        DrawCell(old, normal);
    DrawCell(Buffer.MousePosition(), InverseOf(normal));
    markerDrawnAt_ = Buffer.MousePosition();
    SetAttribute(normal);
}

void TextEditor::TextCursorPlace()
{
    PlaceCursor(Buffer.DisplayPosition().Column, kTextAreaTop + Buffer.DisplayPosition().Row);
}

void TextEditor::TextTitleDraw()
{
    TitleBarDraw({.FileName = Buffer.FileName().CStr(),
                  .Kind = Buffer.FileKind(),
                  .ReadOnly = Buffer.ReadOnly(),
                  .Modified = Buffer.FileModified()});
    Buffer.Redraw.Title = false;
}

void TextEditor::TextBufferDraw()
{
    TEXT_REDRAW& redraw = Buffer.Redraw;
    if (redraw.Text) {
        ShowCursor(false);
        for (size_t row = 0; row < TextRowCount(); row++) {
            const size_t index = Buffer.LowVisibleRange().Row + row;
            TextLineDraw(index < Buffer.NumLines() ? &Buffer.Lines()[index] : nullptr, row);
        }
    } else if (redraw.Line) {
        ShowCursor(false);
        TextLineDraw(&Buffer.CurrentLine(), Buffer.DisplayPosition().Row);
    }
    MouseMarkerDraw();
    TextCursorPlace();
    ShowCursor(true);
    redraw.Text = false;
    redraw.Line = false;
}

void TextEditor::Refresh()
{
    if (Buffer.Redraw.Title) {
        TextTitleDraw();
        TextCursorPlace();
    }
    if (Buffer.Redraw.Status || StatusBarRedrawRequested()) {
        const TEXT_POSITION at = Buffer.FilePosition();
        StatusBarDraw(at.Row + 1, at.Column + 1, Buffer.ModeInsert());
        TextCursorPlace();
        Buffer.Redraw.Status = false;
    }
    TextBufferDraw();
}

} // namespace shell::debug1
