// hexedit's state: the image, where its bytes come from, the cursor, the selection and the screen.
//
// The image does what changes it itself, and keeps the record of what the screen must show again.
#pragma once

#include <optional>

#include "base/pool_string.h"
#include "shell/commands/diagnostic/editors/common/keys.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/buffer_image.h"
#include "uefi/protocol/cpu_io2.h"
#include "uefi/protocol/simple_text_input.h"

namespace shell::debug1 {

// 3 and 4 are also the title bar's kinds that show an offset and a size.
enum HEX_BUFFER_KIND : uint32_t {
    HexBufferNone = 0,
    HexBufferDisk = 3,
    HexBufferMemory = 4,
    HexBufferFile = 5,
};

struct HEX_FILE_IMAGE {
    WideString FileName;
    size_t Size = 0; // at load
    bool ReadOnly = false;
};

struct HEX_DISK_IMAGE {
    WideString Name; // the mapping, as it was typed
    size_t BlockSize = 0;
    size_t Size = 0; // blocks
    uint64_t Offset = 0;
};

struct HEX_MEM_IMAGE {
    EFI_CPU_IO2_PROTOCOL* IoFncs = nullptr;
    uint64_t Offset = 0;
    size_t Size = 0; // bytes
};

// A source to read or to save: a file by name, a range of blocks of a mapped device (Offset and
// Count in blocks), or a range of memory (in bytes).
struct HEX_SOURCE {
    HEX_BUFFER_KIND Kind = HexBufferNone;
    WideView Name;
    uint64_t Offset = 0;
    uint64_t Count = 0;
};

// What the next refresh draws again. Whatever changes the image, the cursor, the selection or the
// source says so here, so that a key costs the terminal only what it changed.
struct HEX_REDRAW {
    bool Title = false;
    bool Status = false;                  // the cursor moved
    bool Rows = false;                    // every row between the bars
    bool Line = false;                    // the cursor's row alone
    bool Marker = false;                  // the pointer's marker
    bool ByPointer = false;               // only the hex area changed, by the pointer
    std::optional<HEX_POSITION> MarkerAt; // the text area's cell that shows the marker

    void All() { Title = Status = Rows = true; }
    // A change on the cursor's line, or one that moves what lies below it.
    void LinesChanged(bool onlyCursorLine) { (onlyCursorLine ? Line : Rows) = true; }
};

// The bytes with the cursor and the view on them, and the source they came from. What changes
// them marks in Redraw what the screen must show again.
//
// Lines and bytes count from 0. The buffer keeps only the cursor's and the pointer's cells in the
// text area, so that scrolling follows a screen of TextRowCount() rows; where that area lies on
// the screen is the view's business.
struct HEX_BUFFER_IMAGE {
    HexImage Lines;
    HEX_POSITION DisplayPosition; // the cursor's cell
    HEX_POSITION MousePosition;   // the pointer marker's cell
    HEX_POSITION BufferPosition;  // line, and byte in that line
    size_t LowVisibleRow = 0;     // the line on the first text row
    bool HighBits = true;
    bool Modified = false;
    HEX_BUFFER_KIND BufferType = HexBufferNone;
    HEX_FILE_IMAGE FileImage;
    HEX_DISK_IMAGE DiskImage;
    HEX_MEM_IMAGE MemImage;
    HEX_REDRAW Redraw;

    // The 0-based offset of the cursor.
    size_t HexCursorOffset() const
    {
        return BufferPosition.Row * kHexBytesPerLine + BufferPosition.Column;
    }

    // The line shown on a row of the text area.
    size_t HexLineOnRow(size_t row) const { return LowVisibleRow + row; }

    // Moves the cursor to a line and a byte in it, scrolling the view as little as it can.
    void HexCursorMoveTo(size_t row, size_t byte, bool highBits);
    void HexCursorMoveToOffset(size_t offset);

    // EFI_INVALID_PARAMETER unless the range lies in the image. The cursor keeps its byte, or
    // moves to the range's start when that byte went.
    EFI_STATUS HexImageDeleteRange(size_t offset, size_t count, MutableBytes saved = {});
    // The cursor keeps its byte, which moves on when it lies at or behind `offset`.
    EFI_STATUS HexImageInsertBytes(size_t offset, Bytes bytes);

    // The title shows the mark.
    void SetModified(bool modified);

    // The source that the image was read from.
    HEX_SOURCE HexCurrentSource() const;

    // Each leaves a status message when it fails; `quiet` reads say nothing of success. A failed
    // read leaves the image, its kind and its source as they were.
    EFI_STATUS HexImageRead(const HEX_SOURCE& source, bool quiet);
    EFI_STATUS HexImageSave(const HEX_SOURCE& source);

    EFI_STATUS FileImageRead(WideView name, bool quiet);
    EFI_STATUS DiskImageRead(WideView device, uint64_t offset, uint64_t count, bool quiet);
    // Through MemImage.IoFncs, which the editor finds as it starts.
    EFI_STATUS MemImageRead(uint64_t offset, uint64_t size, bool quiet);
    EFI_STATUS FileImageSave(WideView name);
    EFI_STATUS DiskImageSave(WideView device, uint64_t offset, uint64_t count);
    EFI_STATUS MemImageSave(uint64_t offset, uint64_t size);

    // A key without modifiers whose scan code is at most Page Down.
    EFI_STATUS HexKeyDispatch(const EFI_INPUT_KEY& key);

    // What the keys do; public, since their table names them.
    EFI_STATUS HexCursorUp();
    EFI_STATUS HexCursorDown();
    EFI_STATUS HexCursorRight();
    EFI_STATUS HexCursorLeft();
    EFI_STATUS HexPageUp();
    EFI_STATUS HexPageDown();
    EFI_STATUS HexLineStart();
    EFI_STATUS HexLineEnd();
    EFI_STATUS HexDeleteKey();

private:
    // Makes `lines` the image of a source of `kind`, with the cursor and the view at their start.
    EFI_STATUS HexImageAccept(HexImage lines, HEX_BUFFER_KIND kind, bool quiet);
    void ShowAt(HEX_POSITION display, size_t lowVisibleRow);
    size_t SizeOf(size_t line) const;
    void MoveToLine(size_t line);
    void RefreshAfterRemoval(bool onlyThisLine);
    EFI_STATUS HexBackspace();
    EFI_STATUS HexTypeDigit(char16_t character);
    EFI_STATUS HexCharacterKey(char16_t character);
};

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

// The menu functions that the keys reach.
class HexEditor;
extern const EDITOR_KEYS<HexEditor> kHexEditorKeys;

// One run of the editor, which hexedit makes where it starts: the image, the clipboard, the block,
// and the pointer.
class HexEditor final : public EDITOR<HexEditor> {
public:
    HexEditor() : EDITOR(kHexEditorKeys) {}

    HEX_BUFFER_IMAGE BufferImage;
    HEX_CLIPBOARD ClipBoard;
    HEX_DRAG Drag;
    PointerScale Pointer;
    size_t SelectStart = 0; // 1-based offsets of the selected block; 0 when unset
    size_t SelectEnd = 0;

    // A read that the user asked for forgets the block; a quiet one, which restores, keeps it.
    EFI_STATUS ReadSource(const HEX_SOURCE& source)
    {
        TRY(BufferImage.HexImageRead(source, false));
        SelectStart = SelectEnd = 0;
        return EFI_SUCCESS;
    }

    void Snapshot() { kindBefore_ = BufferImage.BufferType; }
    void TakePointer(const EFI_SIMPLE_POINTER_STATE& state);
    // A key that was not understood leaves the marker where it is shown.
    void KeyArrived(bool understood) { BufferImage.Redraw.Marker = understood; }
    EFI_STATUS EditKey(const EFI_INPUT_KEY& key) { return BufferImage.HexKeyDispatch(key); }
    void AfterPass();
    void Refresh();
    bool Modified() const { return BufferImage.Modified; }

private:
    HEX_BUFFER_KIND kindBefore_ = HexBufferNone; // at the start of the pass
    bool lengthWarned_ = false;
};

} // namespace shell::debug1
