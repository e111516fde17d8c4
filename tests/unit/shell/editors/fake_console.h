// A screen of cells and a queue of keys, enough for an editor's drawing and questions, and the
// editors' texts. Whatever would scroll the screen is recorded, since an editor must never do it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/commands/diagnostic/editors/common/screen.h"
#include "tests/support/forms/hii_firmware.h"
#include "tests/unit/shell/editors/debug_texts.h"

class FakeConsole : public FakeFirmware {
public:
    static constexpr size_t kColumns = 80;
    static constexpr size_t kRows = 25;
    static constexpr size_t kNormal = 0x07;

    FakeConsole();
    ~FakeConsole();

    // Keys as a terminal sends them are not needed: each character is a key of its own.
    void Type(std::u16string_view characters);
    void Press(uint16_t scanCode);
    void PressWith(char16_t character, uint32_t shiftState);

    // A screen row (from 0) as text, and the attribute of one cell.
    std::string Row(size_t row) const;
    size_t AttributeAt(size_t column, size_t row) const { return attributes_[row][column]; }
    bool Scrolled() const { return scrolled_; }
    size_t CursorColumn() const { return static_cast<size_t>(mode_.CursorColumn); }
    size_t CursorRow() const { return static_cast<size_t>(mode_.CursorRow); }
    size_t Attribute() const { return static_cast<size_t>(mode_.Attribute); }
    bool KeysLeft() const { return !keys_.empty(); }

private:
    static FakeConsole* Self();
    void Put(char16_t character);

    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL out_ = {};
    SIMPLE_TEXT_OUTPUT_MODE mode_ = {.MaxMode = 1, .Attribute = kNormal, .CursorVisible = true};
    EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL in_ = {};
    std::vector<std::u16string> cells_;
    std::vector<std::vector<size_t>> attributes_;
    std::deque<EFI_KEY_DATA> keys_;
    bool scrolled_ = false;
    DebugTexts texts_{*this};
};
