// The bytes that hexedit edits, with the cursor and the view on them, and the source they came
// from: a file, a range of blocks of a device, or a range of memory. Each action notes in Redraw
// what the screen must show again.
//
// Lines and bytes count from 0. The buffer keeps only the cursor's and the pointer's cells in the
// text area, so that scrolling follows a screen of TextRowCount() rows; where that area lies on
// the screen is the view's business.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"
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
    bool Status = false; // the cursor moved
    bool Rows = false;   // every row between the bars
    bool Line = false;   // the cursor's row alone
    bool Marker = false; // the pointer's marker

    void All() { Title = Status = Rows = true; }
    // A change on the cursor's line, or one that moves what lies below it.
    void LinesChanged(bool onlyCursorLine) { (onlyCursorLine ? Line : Rows) = true; }
};

class HexDevice;
enum class HEX_IO_STEP : uint8_t; // where a read or a save of a source stopped (sources.h)
using HEX_IO_RESULT = STEP_RESULT<HEX_IO_STEP>;

// The one image being edited. Its state is its own: what changes it goes through its members;
// failures that the user should see leave a status message.
class HexBuffer {
public:
    // What the next refresh must draw; the view clears what it drew.
    HEX_REDRAW Redraw;

    const HexImage& Lines() const { return lines_; }
    HEX_POSITION DisplayPosition() const { return displayPosition_; } // the cursor's cell
    HEX_POSITION MousePosition() const { return mousePosition_; }     // the marker's cell
    HEX_POSITION BufferPosition() const { return bufferPosition_; }   // line, and byte in it
    size_t LowVisibleRow() const { return lowVisibleRow_; }           // on the first text row
    bool HighBits() const { return highBits_; }
    bool Modified() const { return modified_; }
    HEX_BUFFER_KIND BufferType() const { return bufferType_; }
    const HEX_FILE_IMAGE& FileImage() const { return fileImage_; }
    const HEX_DISK_IMAGE& DiskImage() const { return diskImage_; }
    const HEX_MEM_IMAGE& MemImage() const { return memImage_; }

    // The 0-based offset of the cursor.
    size_t HexCursorOffset() const
    {
        return bufferPosition_.Row * kHexBytesPerLine + bufferPosition_.Column;
    }

    // The line shown on a row of the text area.
    size_t HexLineOnRow(size_t row) const { return lowVisibleRow_ + row; }

    // Memory is read and written through CPU I/O 2, without which the editor does not start:
    // EFI_LOAD_ERROR.
    EFI_STATUS HexImageSetup(EFI_CPU_IO2_PROTOCOL* cpuIo);

    // Makes the bytes the image, unmodified, with the cursor and the view at their start; the
    // kind and the source stay. When memory runs out the image is as it was.
    EFI_STATUS HexImageFromBytes(Bytes bytes);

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

    // The pointer's marker stays on the hex digits of the text area.
    void HexMouseMoveBy(int32_t columns, int32_t rows);
    // Moves the cursor to the byte under the marker, or as near to it as the bytes reach; with
    // the button held since before, onto the last digit that the bytes reach.
    void HexMouseClick(bool buttonWasDown);

private:
    // The one flow of every device's read and save, around the device's own read or write: a read
    // makes the image of the whole range, and a save writes exactly the range, with zeros where
    // the image lost bytes and without those it gained. Only a modified image is saved.
    HEX_IO_RESULT ReadDevice(HexDevice& device, const HEX_SOURCE& source);
    HEX_IO_RESULT SaveDevice(HexDevice& device, const HEX_SOURCE& source);
    // Names the source of a read that changed the image.
    void Accepted(HEX_BUFFER_KIND kind, bool quiet);
    void ShowAt(HEX_POSITION display, size_t lowVisibleRow);
    size_t SizeOf(size_t line) const;
    void MoveToLine(size_t line);
    void RefreshAfterRemoval(bool onlyThisLine);
    EFI_STATUS HexBackspace();
    EFI_STATUS HexTypeDigit(char16_t character);
    EFI_STATUS HexCharacterKey(char16_t character);

    HexImage lines_;
    HEX_POSITION displayPosition_ = {0, kHexFirstDigitColumn};
    HEX_POSITION mousePosition_ = {0, kHexFirstDigitColumn};
    HEX_POSITION bufferPosition_;
    size_t lowVisibleRow_ = 0;
    bool highBits_ = true;
    bool modified_ = false;
    HEX_BUFFER_KIND bufferType_ = HexBufferNone;
    HEX_FILE_IMAGE fileImage_;
    HEX_DISK_IMAGE diskImage_;
    HEX_MEM_IMAGE memImage_;
};

} // namespace shell::debug1
