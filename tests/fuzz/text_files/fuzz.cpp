// Any bytes as a file for the text editor, which must save them as it read them.
#include <string>

#include "shell/commands/diagnostic/editors/text/text_editor.h"
#include "tests/support/fake_firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FakeFirmware firmware;
    uint32_t kind = 0;
    Result<Array<shell::debug1::TEXT_LINE>> lines = shell::debug1::LinesOfBytes({data, size}, kind);
    if (!lines)
        return 0;
    std::string saved;
    const EFI_STATUS status = shell::debug1::WriteLines(lines->Span(), kind, [&](Bytes piece) {
        saved.append(piece.begin(), piece.end());
        return EFI_SUCCESS;
    });
    if (IsError(status) || saved != std::string(data, data + size))
        __builtin_trap();
    return 0;
}
