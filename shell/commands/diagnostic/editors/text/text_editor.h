// The text editor: the screen that shows its buffer, the key loop's hooks, and the menu functions
// that the keys reach.
//
// Screen row 1 is the title bar and row Rows the status bar; the rows between show one line each,
// without wrapping.
#pragma once

#include <optional>

#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/text/text_buffer.h"

namespace shell::debug1 {

class TextEditor final : public EDITOR {
public:
    constexpr TextEditor();

    TextBuffer Buffer;
    std::optional<TEXT_LINE> Clipboard; // for one run of the editor
    bool MouseHandled = false;          // in this pass of the key loop
    PointerScale Pointer;

    // Nothing is compared: the buffer's actions note what changed.
    void Snapshot() override { MouseHandled = false; }
    void TakePointer(const EFI_SIMPLE_POINTER_STATE& state) override;
    void KeyArrived(bool understood) override { Buffer.Redraw.Mouse = understood; }
    EFI_STATUS EditKey(const EFI_INPUT_KEY& key) override { return Buffer.EditKeyDispatch(key); }
    void Refresh() override;
    bool Modified() const override { return Buffer.FileModified; }

    // Empties the buffer, the clipboard and the pointer's rest, as a run of the editor ends.
    void Reset();

    // Drawing what Buffer.Redraw asks for; each clears what it drew.
    void TextBufferDraw();
    void TextTitleDraw();
    void TextCursorPlace();

private:
    void TextLineDraw(const TEXT_LINE* line, size_t row);
    void DrawCell(TEXT_POSITION cell, size_t attribute);
    void MouseMarkerDraw();

    TEXT_POSITION markerDrawnAt_; // the cell that shows the marker
};

extern constinit TextEditor gTextEditor;

// The menu functions.
extern const EDITOR_KEYS kTextEditorKeys;

constexpr TextEditor::TextEditor() : EDITOR(kTextEditorKeys) {}

} // namespace shell::debug1
