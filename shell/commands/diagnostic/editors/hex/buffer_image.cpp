/*
 * Holds the bytes of a hex editor in one array and gives them out as lines of kHexBytesPerLine.
 * Assign, Remove and Insert call Reshape once the bytes have changed, and a failure returns before
 * that.
 */
#include "shell/commands/diagnostic/editors/hex/buffer_image.h"

namespace shell::debug1 {

std::span<const uint8_t> HexImage::Line(size_t row) const
{
    const size_t start = row * kHexBytesPerLine;
    // The second test catches an empty line at the end, which counts in lines_ but has no bytes.
    if (row >= lines_ || start >= bytes_.Size())
        return {};
    return bytes_.Span().subspan(start, std::min(kHexBytesPerLine, bytes_.Size() - start));
}

bool HexImage::Assign(Bytes bytes)
{
    // Filling a separate copy first keeps the old bytes when memory runs out.
    Array<uint8_t> copy;
    if (!copy.AppendAll(bytes))
        return false;
    bytes_ = std::move(copy);
    Reshape();
    return true;
}

void HexImage::AppendEmptyLine()
{
    if (LineSize(lines_ - 1) == kHexBytesPerLine)
        lines_++;
}

void HexImage::CopyTo(MutableBytes destination) const
{
    const size_t count = std::min(destination.size(), bytes_.Size());
    CopyBytes(destination.first(count), bytes_.Span().first(count));
}

EFI_STATUS HexImage::Remove(size_t offset, size_t count, MutableBytes saved)
{
    if (!FitsWithin(offset, count, bytes_.Size()) || saved.size() > count)
        return EFI_INVALID_PARAMETER;
    // `saved` may be shorter than `count` and then gets only the first removed bytes.
    CopyBytes(saved, bytes_.Span().subspan(offset, saved.size()));
    bytes_.Remove(offset, count);
    Reshape();
    return EFI_SUCCESS;
}

EFI_STATUS HexImage::Insert(size_t offset, Bytes bytes)
{
    // An offset equal to the size is allowed and appends.
    if (offset > bytes_.Size())
        return EFI_INVALID_PARAMETER;
    if (!bytes_.InsertAll(offset, bytes))
        return EFI_OUT_OF_RESOURCES;
    Reshape();
    return EFI_SUCCESS;
}

} // namespace shell::debug1
