// Images of counted bytes, and an editor to hold them, for the tests of hexedit.
#pragma once

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "shell/commands/diagnostic/editors/hex/hex_editor.h"

namespace shell::debug1 {

// first, first + 1, ...
inline std::vector<uint8_t> Counting(size_t size, uint8_t first = 0)
{
    std::vector<uint8_t> bytes(size);
    for (size_t index = 0; index < size; index++)
        bytes[index] = static_cast<uint8_t>(first + index);
    return bytes;
}

// The editor that a test edits with, made afresh for each test, or whenever the test asks. A
// fixture names it among its bases behind the firmware, which must outlive it.
class TestHexEditor {
protected:
    HexEditor& Editor() { return *editor_; }
    HexBuffer& Image() { return editor_->BufferImage; }
    void NewEditor() { editor_.emplace(); }

    std::vector<uint8_t> ImageBytes()
    {
        const Bytes all = Image().Lines().All();
        return {all.begin(), all.end()};
    }

    // Types the two digits of `value` over the byte at `offset`, or behind the last one, as the
    // user would.
    void TypeByte(size_t offset, uint8_t value)
    {
        Image().HexCursorMoveToOffset(offset);
        for (const int shift : {4, 0}) {
            const char16_t digit = u"0123456789abcdef"[value >> shift & 0x0F];
            ASSERT_EQ(Image().HexKeyDispatch({SCAN_NULL, digit}), EFI_SUCCESS);
        }
    }

private:
    std::optional<HexEditor> editor_{std::in_place};
};

} // namespace shell::debug1
