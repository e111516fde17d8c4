// hexedit: the screen that shows its image, the key loop's hooks, the selected block, and the menu
// functions that the keys reach.
//
// Rows are those of the text area and lines those of the image, both from 0; columns are screen
// columns, as the layout of a line gives them.
#pragma once

#include <optional>

#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/hex_buffer.h"
#include "shell/commands/frame/command.h"

namespace shell::debug1 {

// Memory is edited below 4 GiB: a range whose last byte lies beyond this is refused.
constexpr uint64_t kLastMemoryAddress = 0xFFFFFFFF;

// Whether a range of `size` bytes at `offset` lies wholly below 4 GiB; an empty one does not.
constexpr bool MemoryRangeAllowed(uint64_t offset, uint64_t size)
{
    return size > 0 && offset <= kLastMemoryAddress && size - 1 <= kLastMemoryAddress - offset;
}

// Edits the source until the user leaves, and reports on the console why the editor could not
// start or had to stop. EFI_UNSUPPORTED then.
EFI_STATUS RunHexEditor(const Call& call, const HEX_SOURCE& source);

struct HEX_CLIPBOARD {
    PoolArray<uint8_t> Buffer;
};

// A press of the left button, and the block that dragging marks from there.
struct HEX_DRAG {
    bool ButtonDown = false;
    bool PressPending = false;
    bool Dragging = false;
    size_t PressedAt = 0; // the 1-based offset of the byte pressed
};

// The bytes of a line that the selection covers, from 0 in the line.
struct HEX_SELECTED_BYTES {
    size_t First = 0;
    size_t Last = 0;
};

// What a column of the hex area shows: a digit of a byte, or the blank behind one.
enum class HEX_DIGIT : uint8_t { High, Low, Blank };
HEX_DIGIT HexColumnToByte(size_t column, size_t& byte);

// The menu functions that the keys reach.
class HexEditor;
extern const EDITOR_KEYS<HexEditor> kHexEditorKeys;

// One run of the editor, which hexedit makes where it starts: the image, the clipboard, the block,
// and what the screen shows of them.
class HexEditor final : public EDITOR<HexEditor> {
public:
    HexEditor() : EDITOR(kHexEditorKeys) {}

    HexBuffer BufferImage;
    HEX_CLIPBOARD ClipBoard;
    size_t SelectStart = 0; // 1-based offsets of the selected block; 0 when unset
    size_t SelectEnd = 0;

    // A read that the user asked for forgets the block; a quiet one, which restores, keeps it.
    EFI_STATUS ReadSource(const HEX_SOURCE& source);

    void Snapshot() { kindBefore_ = BufferImage.BufferType(); }
    // The marker moves, a press moves the cursor there, and moving with the button down marks a
    // block.
    void MouseInput(const EFI_SIMPLE_POINTER_STATE& state);
    // A key that was not understood leaves the marker where it is shown.
    void KeyArrived(bool understood) { BufferImage.Redraw.Marker = understood; }
    EFI_STATUS EditKey(const EFI_INPUT_KEY& key) { return BufferImage.HexKeyDispatch(key); }
    void AfterPass();
    void Refresh();
    bool Modified() const { return BufferImage.Modified(); }

    // Drawing what BufferImage.Redraw asks for; each clears what it drew.
    void HexTitleDraw();
    EFI_STATUS HexImageDraw();

private:
    std::optional<HEX_SELECTED_BYTES> HexSelectedBytes(size_t line) const;
    bool HexCellSelected(size_t row, size_t column) const;
    void HexLineDraw(size_t line, size_t row) const;
    void DrawCell(HEX_POSITION cell, bool marker) const;
    void HexMouseMarkerDraw(bool rowsDrawn);
    void HexCursorPlace() const;
    void Drag(bool down, bool moved);

    HEX_DRAG drag_;
    PointerScale pointer_;
    bool byPointer_ = false;                     // only the hex area changed, by the pointer
    std::optional<HEX_POSITION> markerDrawnAt_;  // the cell that shows the marker
    HEX_BUFFER_KIND kindBefore_ = HexBufferNone; // at the start of the pass
    bool lengthWarned_ = false;
};

// The menu functions. Each leaves the reason for a refusal in the status bar.

EFI_STATUS HexMenuGoToOffset(HexEditor& editor);
EFI_STATUS HexMenuSaveBuffer(HexEditor& editor);
EFI_STATUS HexMenuExit(HexEditor& editor);
EFI_STATUS HexMenuSelectStart(HexEditor& editor);
EFI_STATUS HexMenuSelectEnd(HexEditor& editor);
EFI_STATUS HexMenuCut(HexEditor& editor);
EFI_STATUS HexMenuPaste(HexEditor& editor);
EFI_STATUS HexMenuOpenFile(HexEditor& editor);
EFI_STATUS HexMenuOpenDisk(HexEditor& editor);
EFI_STATUS HexMenuOpenMemory(HexEditor& editor);
EFI_STATUS HexMenuHelp(HexEditor& editor);

} // namespace shell::debug1
