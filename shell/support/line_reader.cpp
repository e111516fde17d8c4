#include "shell/support/line_reader.h"

#include "base/byte_reader.h"

namespace shell {
namespace {

constexpr size_t kReadAhead = 1024;

} // namespace

LineReader::~LineReader()
{
    // Reading again is the only way to a position within the chunk: a file that converts ASCII to
    // UCS-2 counts other bytes than it delivers.
    if (chunkPosition_ && used_ < chunk_.size() &&
        !IsError(LibSetFilePosition(file_, *chunkPosition_)))
        (void)LibReadFile(file_, chunk_.first(used_));
}

EFI_STATUS LineReader::ReadChunk()
{
    chunk_ = {};
    used_ = 0;
    for (size_t size = kReadAhead;; size *= 2) {
        if (buffer_.Size() < size)
            buffer_ = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(size)));
        const Result<MutableBytes> read = LibReadFile(file_, buffer_.Span());
        if (read.Status() == EFI_BUFFER_TOO_SMALL && !chunkPosition_)
            continue; // a variable is read whole or not at all
        chunk_ = TRY(read);
        return EFI_SUCCESS;
    }
}

EFI_STATUS LineReader::Fill()
{
    if (buffer_ && !chunkPosition_)
        return EFI_END_OF_FILE;
    const Result<uint64_t> position = LibGetFilePosition(file_);
    chunkPosition_ = position ? std::optional(*position) : std::nullopt;
    const bool first = !buffer_ && chunkPosition_.value_or(0) == 0;
    TRY(ReadChunk());

    if (first) {
        const bool marked = ReadAt<char16_t>(chunk_) == kByteOrderMark;
        ascii_ = !marked && chunkPosition_;
        used_ = marked ? sizeof(kByteOrderMark) : 0;
    }
    return Require(!chunk_.empty(), EFI_END_OF_FILE);
}

Result<uint8_t> LineReader::ReadByte()
{
    while (used_ == chunk_.size())
        TRY(Fill());
    return chunk_[used_++];
}

Result<char16_t> LineReader::ReadCharacter()
{
    const uint8_t low = TRY(ReadByte());
    if (ascii_)
        return char16_t{low};
    const uint8_t high = TRY(ReadByte());
    return static_cast<char16_t>(high << 8 | low);
}

Result<WideString> LineReader::ReadLine()
{
    WideString line;
    for (;;) {
        const Result<char16_t> read = ReadCharacter();
        if (read.Status() == EFI_END_OF_FILE && !line.IsEmpty())
            break;
        const char16_t character = TRY(read);
        if (character == u'\n')
            break;
        if (!line.Append(character))
            return EFI_OUT_OF_RESOURCES;
    }
    line.Truncate(ViewOf(line.CStr()).find_last_not_of(u'\r') + 1);
    return line;
}

WideString ReadLineFromFile(SHELL_FILE_HANDLE file, bool& ascii)
{
    LineReader reader(file, ascii);
    WideString line = reader.ReadLine().ValueOr(WideString::Missing());
    ascii = reader.IsAscii();
    return line;
}

} // namespace shell
