// hexedit's editing and movement keys, on the image alone.
#include <gtest/gtest.h>

#include <vector>

#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "tests/support/fake_firmware.h"
#include "tests/unit/shell/editors/debug_texts.h"
#include "tests/unit/shell/hexedit/counted_bytes.h"

namespace shell::debug1 {
namespace {

constexpr uint16_t kUp = 1, kDown = 2, kRight = 3, kLeft = 4, kEnd = 6, kDelete = 8;

// A UEFI key arrives either as a scan code or as a character, with the other half zero; Char
// builds the opposite kind.
EFI_INPUT_KEY Scan(uint16_t code)
{
    return {code, 0};
}

EFI_INPUT_KEY Char(char16_t character)
{
    return {0, character};
}

struct CASE {
    const char* Name;
    size_t Size;   // bytes 0, 1, 2, ... at first
    size_t Cursor; // its offset
    std::vector<EFI_INPUT_KEY> Keys;
    // When this is empty, only the size, the cursor and the digit are compared.
    std::vector<std::pair<size_t, uint8_t>> Bytes; // offsets and what they hold afterwards
    size_t SizeAfter, CursorAfter;
    // True when the cursor ends on a byte's first digit, false when it ends on the second.
    bool HighBits = true;
};

class HexKeys : public testing::Test, public FakeFirmware, public TestHexEditor {
protected:
    HexKeys() { gEditorScreen.Rows = 25; }
    // The screen is a global, so it is put back here to keep the 25 rows out of other tests.
    ~HexKeys() override
    {
        StatusBarFree();
        gEditorScreen = {};
    }

    DebugTexts texts_{*this};
};

TEST_F(HexKeys, EditAndMove)
{
    // A line shows 16 bytes, which explains the offsets. Up from 35 gives 19, while Down from 10
    // would give 26, past the 20 bytes, and so stops at 20. Typing 4 over 0x12 shifts it to 0x24
    // and stays on the byte; a following 1 makes 0x41 and moves on to 0x13.
    const CASE cases[] = {
        {"digits shift in from the right", 20, 0x12, {Char('4')}, {{0x12, 0x24}}, 20, 0x12, false},
        {"the second digit ends the byte",
         20,
         0x12,
         {Char('4'), Char('1')},
         {{0x12, 0x41}},
         20,
         0x13},
        {"a digit at the end adds a byte", 20, 20, {Char('a')}, {{20, 0x0A}}, 21, 20, false},
        {"a full last line gets a new one",
         15,
         15,
         {Char('1'), Char('2'), Char('3')},
         {{15, 0x12}, {16, 0x03}},
         17,
         16,
         false},
        {"other characters do nothing", 20, 3, {Char('g'), Char(' '), Char('\t')}, {{3, 3}}, 20, 3},
        {"Backspace removes the byte before", 20, 5, {Char('\b')}, {{4, 5}}, 19, 4},
        {"Backspace at the start does nothing", 20, 0, {Char('\b')}, {{0, 0}}, 20, 0},
        {"Delete removes the byte under it", 20, 5, {Scan(kDelete)}, {{5, 6}}, 19, 5},
        {"Delete at the end does nothing", 20, 20, {Scan(kDelete)}, {}, 20, 20},
        {"Right stops at the end", 18, 17, {Scan(kRight), Scan(kRight)}, {}, 18, 18},
        {"Left wraps to the line above", 40, 16, {Scan(kLeft)}, {}, 40, 15},
        {"Down onto a shorter line ends it", 20, 10, {Scan(kDown)}, {}, 20, 20},
        {"Up keeps the byte", 40, 35, {Scan(kUp)}, {}, 40, 19},
        {"End of a full line is its last digit", 40, 3, {Scan(kEnd)}, {}, 40, 15, false},
    };
    for (const CASE& test : cases) {
        std::vector<uint8_t> bytes(test.Size);
        for (size_t index = 0; index < bytes.size(); index++)
            bytes[index] = static_cast<uint8_t>(index);
        // Each case loads a new image and must start on a first digit, even when the case before
        // it ended on a second one.
        ASSERT_EQ(Image().HexImageFromBytes(bytes), EFI_SUCCESS);
        Image().HexCursorMoveToOffset(test.Cursor);
        for (const EFI_INPUT_KEY& key : test.Keys)
            ASSERT_EQ(Image().HexKeyDispatch(key), EFI_SUCCESS) << test.Name;

        EXPECT_EQ(Image().Lines().Size(), test.SizeAfter) << test.Name;
        for (const auto& [offset, value] : test.Bytes)
            EXPECT_EQ(Image().Lines().At(offset), value) << test.Name;
        EXPECT_EQ(Image().HexCursorOffset(), test.CursorAfter) << test.Name;
        EXPECT_EQ(Image().HighBits(), test.HighBits) << test.Name;
    }
}

TEST_F(HexKeys, InsertAndUnboundKeysAreUnknownCommands)
{
    ASSERT_EQ(Image().HexImageFromBytes({}), EFI_SUCCESS);
    Image().HexCursorMoveToOffset(0);
    // The character 0x100 does not fit in eight bits; cut down to its low byte it would be 0.
    for (const EFI_INPUT_KEY key : {Scan(7), Scan(0x0B), Char(0x100)}) {
        // Clearing the message first keeps the text left by the previous key from satisfying the
        // check. The dispatch itself still reports success for an unknown key.
        StatusBarSetMessage(u"");
        EXPECT_EQ(Image().HexKeyDispatch(key), EFI_SUCCESS);
        EXPECT_EQ(StatusBarMessage(), u"Unknown Command");
    }
}

} // namespace
} // namespace shell::debug1
