// An 80 by 25 console whose characters a test can read and whose keys it supplies.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/dxe/tables.h"
#include "base/scope.h"

// It is the system table's console for as long as it lives.
class FakeConsole {
public:
    static constexpr size_t kColumns = 80;
    static constexpr size_t kRows = 25;

    // `nextKey` may block. When it gives no key, the keyboard has failed.
    explicit FakeConsole(std::function<std::optional<EFI_INPUT_KEY>()> nextKey);

    // In UTF-8, without trailing blanks.
    std::string Row(size_t row) const;
    std::string Text() const;

    size_t CharactersWritten() const { return written_; }

private:
    EFI_STATUS Read(EFI_INPUT_KEY* key);
    EFI_STATUS Write(const char16_t* text);
    EFI_STATUS QueryMode(size_t, size_t* columns, size_t* rows);
    EFI_STATUS SetAttribute(size_t attribute);
    EFI_STATUS Clear();
    EFI_STATUS MoveCursor(size_t column, size_t row);
    EFI_STATUS EnableCursor(bool visible);

    std::function<std::optional<EFI_INPUT_KEY>()> nextKey_;
    std::vector<std::u16string> rows_;
    size_t written_ = 0;
    SIMPLE_TEXT_OUTPUT_MODE mode_ = {.MaxMode = 1};
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL input_;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL output_;
    ScopedValue<EFI_SIMPLE_TEXT_INPUT_PROTOCOL*> asInput_{gSystemTable->ConIn, &input_};
    ScopedValue<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*> asOutput_{gSystemTable->ConOut, &output_};
};
