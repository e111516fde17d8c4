#include "shell/core/file_console.h"

#include "shell/core/file_object.h"
#include "shell/support/shell_file.h"

namespace shell {

EFI_STATUS FileTextInput::Install(SHELL_FILE_HANDLE file)
{
    file_ = file;
    fileSize_ = LibGetFileSize(file).ValueOr(0);
    const NOTIFICATION signalItself = {
        TPL_NOTIFY, [](EFI_EVENT event, void*) { gBootServices->SignalEvent(event); }};
    waitForKey_ = TRY(Event::Create(EVT_NOTIFY_WAIT, signalItself));
    protocol_ = {
        .Reset = Succeed,
        .ReadKeyStroke = Forward<&FileTextInput::protocol_, &FileTextInput::ReadKeyStroke>,
        .WaitForKey = waitForKey_.Get(),
    };
    return replacement_.Install(kConsoleIn, protocol_);
}

EFI_STATUS FileTextInput::ReadKeyStroke(EFI_INPUT_KEY* key)
{
    TRY(Require(key != nullptr, EFI_INVALID_PARAMETER));
    char16_t character = kByteOrderMark;
    while (character == kByteOrderMark) {
        TRY(Require(LibGetFilePosition(file_).ValueOr(fileSize_) < fileSize_, EFI_NOT_READY));
        const Bytes read = TRY(LibReadFile(file_, MutableBytesOf(character)));
        TRY(Require(read.size() == sizeof(character), EFI_NOT_READY));
    }
    *key = {SCAN_NULL, character};
    return EFI_SUCCESS;
}

EFI_STATUS FileTextOutput::Install(OUTPUT_SLOT slot, SHELL_FILE_HANDLE file)
{
    constexpr auto kSelf = &FileTextOutput::protocol_;
    file_ = file;
    if (const auto* replaced = gSystemTable->*slot.Protocol)
        mode_ = *replaced->Mode;
    protocol_ = {
        .Reset = Succeed,
        .OutputString = Forward<kSelf, &FileTextOutput::OutputString>,
        .TestString = Succeed,
        .QueryMode = Forward<kSelf, &FileTextOutput::QueryMode>,
        .SetMode = Unsupported,
        .SetAttribute = Succeed,
        .ClearScreen = Succeed,
        .SetCursorPosition = Succeed,
        .EnableCursor = Succeed,
        .Mode = &mode_,
    };
    return replacement_.Install(slot, protocol_);
}

EFI_STATUS FileTextOutput::OutputString(const char16_t* text)
{
    return LibWriteFile(file_, BytesOf(ViewOf(text)));
}

EFI_STATUS FileTextOutput::QueryMode(size_t mode, size_t* columns, size_t* rows)
{
    auto* replaced = TRY(Require(replacement_.Replaced(), EFI_UNSUPPORTED));
    return replaced->QueryMode(replaced, mode, columns, rows);
}

} // namespace shell
