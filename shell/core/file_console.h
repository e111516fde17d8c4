// Consoles that read from and write to a file. Each stands in the system table while it lives, and
// only borrows its file.
#pragma once

#include "base/dxe/event.h"
#include "shell/core/console_replacement.h"
#include "uefi/protocol/shell.h"

namespace shell {

// Each character of the file is a key. Waiting never blocks: behind the last, no key is ready.
class FileTextInput {
public:
    EFI_STATUS Install(SHELL_FILE_HANDLE file);

private:
    EFI_STATUS ReadKeyStroke(EFI_INPUT_KEY* key);

    EFI_SIMPLE_TEXT_INPUT_PROTOCOL protocol_ = {};
    SHELL_FILE_HANDLE file_ = nullptr;
    uint64_t fileSize_ = 0;
    Event waitForKey_;
    ConsoleReplacement<EFI_SIMPLE_TEXT_INPUT_PROTOCOL> replacement_;
};

// Keeps the text, and drops colours and cursor movements.
class FileTextOutput {
public:
    EFI_STATUS Install(OUTPUT_SLOT slot, SHELL_FILE_HANDLE file);

private:
    EFI_STATUS OutputString(const char16_t* text);
    EFI_STATUS QueryMode(size_t mode, size_t* columns, size_t* rows);

    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL protocol_ = {};
    SIMPLE_TEXT_OUTPUT_MODE mode_ = {};
    SHELL_FILE_HANDLE file_ = nullptr;
    ConsoleReplacement<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL> replacement_;
};

} // namespace shell
