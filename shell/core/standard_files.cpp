#include "shell/core/standard_files.h"

#include "shell/core/file_object.h"
#include "shell/core/global_record.h"
#include "shell/core/line_editor.h"
#include "shell/support/shell_file.h"

namespace shell {
namespace {

EFI_STATUS ReadNothing(EFI_FILE_PROTOCOL* /*self*/, size_t* size, void* /*buffer*/)
{
    *size = 0;
    return EFI_SUCCESS;
}

EFI_STATUS ReadStandardInput(EFI_FILE_PROTOCOL* self, size_t* size, void* buffer)
{
    constexpr size_t kSmallestBuffer = 2 * sizeof(char16_t);
    if (*size < kSmallestBuffer) {
        *size = kSmallestBuffer;
        return EFI_BUFFER_TOO_SMALL;
    }
    if (gShell.Options.NoConsoleIn)
        return ReadNothing(self, size, buffer);

    const std::span line(static_cast<char16_t*>(buffer),
                         std::exchange(*size, 0) / sizeof(char16_t));
    const size_t length = TRY(ReadLineFromConsole(line));
    *size = length * sizeof(char16_t);
    return EFI_SUCCESS;
}

EFI_STATUS WriteStandardOutput(EFI_FILE_PROTOCOL* /*self*/, size_t* size, const void* data)
{
    TRY(Require(!gShell.Options.NoConsoleOut, EFI_UNSUPPORTED));
    const WideView text = WrittenText(*size, data);
    return OutputText(*gSystemTable->ConOut, text.substr(text.starts_with(kByteOrderMark) ? 1 : 0));
}

EFI_STATUS WriteStandardError(EFI_FILE_PROTOCOL* /*self*/, size_t* size, const void* data)
{
    TRY(Require(gSystemTable->StdErr != nullptr, EFI_UNSUPPORTED));
    return OutputText(*gSystemTable->StdErr, WrittenText(*size, data));
}

} // namespace

constinit EFI_FILE_PROTOCOL gNulFile = StreamFile(ReadNothing, Succeed);
constinit EFI_FILE_PROTOCOL gShellStdInFile = StreamFile(ReadStandardInput, Unsupported);
constinit EFI_FILE_PROTOCOL gShellStdOutFile = StreamFile(Unsupported, WriteStandardOutput);
constinit EFI_FILE_PROTOCOL gShellStdErrFile = StreamFile(Unsupported, WriteStandardError);

EFI_STATUS OutputText(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, WideView text)
{
    constexpr size_t kPieceLength = 255;
    char16_t piece[kPieceLength + 1];
    while (!text.empty()) {
        const size_t length = text.copy(piece, kPieceLength);
        piece[length] = 0;
        text.remove_prefix(length);
        TRY(console.OutputString(&console, piece));
    }
    return EFI_SUCCESS;
}

} // namespace shell
