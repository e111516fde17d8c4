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

// The menu functions that the keys reach.
class TextEditor;
extern const EDITOR_KEYS<TextEditor> kTextEditorKeys;

// One run of the editor, which `edit` makes where it starts: the file, the clipboard, and what the
// screen shows of them.
class TextEditor final : public EDITOR<TextEditor> {
public:
    TextEditor() : EDITOR(kTextEditorKeys) {}

    TextBuffer Buffer;
    std::optional<TEXT_LINE> Clipboard;

    // Nothing is compared: the buffer's actions note what changed.
    void Snapshot() { mouseHandled_ = false; }
    void MouseInput(const EFI_SIMPLE_POINTER_STATE& state);
    void KeyArrived(bool understood) { Buffer.Redraw.Mouse = understood; }
    EFI_STATUS EditKey(const EFI_INPUT_KEY& key) { return Buffer.EditKeyDispatch(key); }
    void Refresh();
    bool Modified() const { return Buffer.FileModified(); }

    // Drawing what Buffer.Redraw asks for; each clears what it drew.
    void TextBufferDraw();
    void TextTitleDraw();
    void TextCursorPlace();

private:
    void TextLineDraw(const TEXT_LINE* line, size_t row);
    void DrawCell(TEXT_POSITION cell, size_t attribute);
    void MouseMarkerDraw();

    bool mouseHandled_ = false;   // in this pass of the key loop
    PointerScale pointer_;        // a part of a cell moved in one run is not the next one's
    TEXT_POSITION markerDrawnAt_; // the cell that shows the marker
};

} // namespace shell::debug1
