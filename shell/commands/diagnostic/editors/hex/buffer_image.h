// The bytes that hexedit edits, seen as lines of 16, with the cursor and the view on them.
//
// The bytes lie in one flat buffer, so that a cut or a paste moves them once and allocates only
// when the buffer must grow. A line is a slice of 16 bytes; only the last may be shorter, and an
// image whose size is a multiple of 16 may end in one empty line, which gives the cursor room.
#pragma once

#include "base/array.h"

namespace shell::debug1 {

constexpr size_t kHexBytesPerLine = 16;

// A place in the image, its line and byte, or a cell of the text area, its row and column; all
// from 0.
struct HEX_POSITION {
    size_t Row = 0;
    size_t Column = 0;

    bool operator==(const HEX_POSITION&) const = default;
};

// Columns of a line, from 0: the offset, two groups of eight bytes and the ASCII column.
constexpr size_t kHexFirstDigitColumn = 9;
constexpr size_t kHexGroupGapColumn = 33;
constexpr size_t kHexLastDigitColumn = 56;
constexpr size_t kHexAsciiColumn = 59;

// The column of the high digit of a byte of its line.
constexpr size_t HexDigitColumn(size_t byte)
{
    return 3 * byte + (byte < kHexBytesPerLine / 2 ? 9 : 10);
}

class HexImage {
public:
    size_t Size() const { return bytes_.Size(); }
    size_t LineCount() const { return lines_; }
    Bytes All() const { return bytes_.Span(); }

    // The bytes of a line, from 0; empty behind the last.
    std::span<const uint8_t> Line(size_t row) const;
    size_t LineSize(size_t row) const { return Line(row).size(); }

    // Replaces everything: lines of 16 and, behind a multiple of 16, an empty line.
    [[nodiscard]] bool Assign(Bytes bytes);
    void Clear()
    {
        bytes_ = {};
        Reshape();
    }

    // Gives a full last line an empty one behind it.
    void AppendEmptyLine();

    // Appends one byte to the last line, which must have room.
    [[nodiscard]] bool AppendByte(uint8_t value) { return bytes_.Append(value); }

    uint8_t At(size_t offset) const { return bytes_[offset]; }
    uint8_t& At(size_t offset) { return bytes_[offset]; }

    // Copies as many bytes as fit, from the start; what is left of `destination` is untouched.
    void CopyTo(MutableBytes destination) const;

    // EFI_INVALID_PARAMETER unless the whole range lies in the image.
    EFI_STATUS Remove(size_t offset, size_t count, MutableBytes saved = {});
    EFI_STATUS Insert(size_t offset, Bytes bytes);

private:
    void Reshape() { lines_ = bytes_.Size() / kHexBytesPerLine + 1; }

    Array<uint8_t> bytes_;
    size_t lines_ = 1;
};

} // namespace shell::debug1
