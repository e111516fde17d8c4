// Reading a text file line by line, be it ASCII or UCS-2.
#pragma once

#include "shell/support/shell_file.h"

namespace shell {

// At the file's start a byte-order mark decides the encoding. The reader reads ahead, and gives
// back what it did not use when it ends: the file then stands behind the last line delivered.
//
// A file that has no position, as the console or a variable, is UCS-2 and ends after one read.
class LineReader {
public:
    // `ascii` is the encoding of a file that is not at its start.
    explicit LineReader(SHELL_FILE_HANDLE file, bool ascii = true) : file_(file), ascii_(ascii) {}
    LineReader(const LineReader&) = delete;
    ~LineReader();

    // The next line without its line end. A last line needs none; behind it comes EFI_END_OF_FILE.
    Result<WideString> ReadLine();

    bool IsAscii() const { return ascii_; }

private:
    EFI_STATUS Fill();
    EFI_STATUS ReadChunk();
    Result<uint8_t> ReadByte();
    Result<char16_t> ReadCharacter();

    SHELL_FILE_HANDLE file_;
    bool ascii_;
    std::optional<uint64_t> chunkPosition_;
    PoolArray<uint8_t> buffer_;
    MutableBytes chunk_;
    size_t used_ = 0;
};

// One line, for a caller that keeps only the encoding. Missing at the end and after an error.
WideString ReadLineFromFile(SHELL_FILE_HANDLE file, bool& ascii);

} // namespace shell
