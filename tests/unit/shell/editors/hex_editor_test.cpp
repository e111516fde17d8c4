// hexedit's drawing, memory source and menu functions, on a screen of cells.
#include "shell/commands/diagnostic/editors/hex/hex_editor.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "tests/unit/shell/editors/fake_console.h"
#include "tests/unit/shell/hexedit/counted_bytes.h"
#include "tests/unit/shell/support/texts.h"

namespace shell::debug1 {
namespace {

std::string Message()
{
    return Plain(StatusBarMessage());
}

// Memory that CPU I/O 2 reaches: the test's own, at its real address.
EFI_STATUS ReadMemory(EFI_CPU_IO2_PROTOCOL*, EFI_IO_WIDTH, uint64_t address, size_t count,
                      void* buffer)
{
    // The width is ignored and count is taken as bytes, so these two functions suit byte-wide
    // access only.
    CopyBytes({static_cast<uint8_t*>(buffer), count}, BytesAt(PointerTo(address), count));
    return EFI_SUCCESS;
}

EFI_STATUS WriteMemory(EFI_CPU_IO2_PROTOCOL*, EFI_IO_WIDTH, uint64_t address, size_t count,
                       const void* buffer)
{
    CopyBytes({static_cast<uint8_t*>(PointerTo(address)), count}, BytesAt(buffer, count));
    return EFI_SUCCESS;
}

// Joins the fake screen with an editor whose memory access goes to the two functions above. The
// image is given the address of io_, so the protocol lives as a member, as long as the fixture.
class HexEditorScreen : public testing::Test, public FakeConsole, public TestHexEditor {
protected:
    HexEditorScreen()
    {
        EXPECT_EQ(StatusBarSetup(), EFI_SUCCESS);
        Image().HexImageSetup(&io_);
    }
    ~HexEditorScreen() override { StatusBarFree(); }

private:
    EFI_CPU_IO2_PROTOCOL io_ = {.Mem = {ReadMemory, WriteMemory}};
};

TEST_F(HexEditorScreen, MemoryIsSavedExactlyOverItsRange)
{
    std::vector<uint8_t> memory = Counting(24, 0x40);
    const uint64_t address = AddressOf(memory.data());

    // The image covers 20 of the 24 bytes, 16 on the first line and 4 on the second. The last four
    // show whether a save writes too far.
    ASSERT_EQ(Image().MemImageRead(address, 20, false), EFI_SUCCESS);
    EXPECT_EQ(Message(), "2 Lines Read");
    // Offset 20 is just behind the last byte, so this lengthens the image to 21 bytes while the
    // source range stays at 20.
    TypeByte(20, 0x99); // a byte more
    TypeByte(19, 0x11);
    ASSERT_EQ(Image().HexImageSave(Image().HexCurrentSource()), EFI_SUCCESS);
    std::vector<uint8_t> expected = Counting(24, 0x40);
    expected[19] = 0x11;
    EXPECT_EQ(memory, expected); // the appended byte stays out

    // A shortened image is padded with zeros.
    ASSERT_EQ(Image().HexImageDeleteRange(0, 2), EFI_SUCCESS);
    Image().SetModified(true);
    ASSERT_EQ(Image().HexImageSave(Image().HexCurrentSource()), EFI_SUCCESS);
    // The image held 21 bytes and loses its first two. That leaves 0x42 to 0x52, then 0x11 and
    // 0x99, 19 bytes in all, so one zero fills the range of 20. Memory from 0x54 on lies outside
    // and keeps its values.
    expected = Counting(17, 0x42);
    for (const uint8_t tail : {0x11, 0x99, 0x00, 0x54, 0x55, 0x56, 0x57})
        expected.push_back(tail);
    EXPECT_EQ(memory, expected);
}

TEST_F(HexEditorScreen, AMemoryRangeThatWrapsIsNotRead)
{
    // The second byte would lie at address 0, since UINT64_MAX + 1 wraps. An empty range is
    // refused in the same way, and neither attempt may become the buffer's source.
    EXPECT_EQ(Image().MemImageRead(UINT64_MAX, 2, false), EFI_LOAD_ERROR);
    EXPECT_EQ(Image().MemImageRead(0x1000, 0, false), EFI_LOAD_ERROR);
    EXPECT_EQ(Message(), "Memory Specified Not Accessible");
    EXPECT_EQ(Image().BufferType(), HexBufferNone);
}

TEST_F(HexEditorScreen, ControlCharactersShowAsDotsAndTheBlockInverse)
{
    // The codes 0x1B, tab, 0 and 0x85 must come out as dots so that the console does not act on
    // them. 0xE9 is no control code and reads back as a question mark, not as a dot.
    const uint8_t bytes[] = {0x1B, '[', '2', 'J', '\t', 0, 0x85, 'A', 0xE9, '%', 'H'};
    ASSERT_EQ(Image().HexImageFromBytes(bytes), EFI_SUCCESS);
    // Block positions count from 1 and include both ends, so 2 to 3 covers the bytes at offsets 1
    // and 2.
    Editor().SelectStart = 2;
    Editor().SelectEnd = 3;
    Image().Redraw.Rows = true;
    ASSERT_EQ(Editor().HexImageDraw(), EFI_SUCCESS);

    EXPECT_EQ(Row(1), "00000000 1B 5B 32 4A 09 00 85 41  E9 25 48"
                      "                 .[2J...A?%H");
    // Swaps the foreground in the low four bits with the background above it: 0x07 would become
    // 0x70.
    const size_t selected = (kNormal & 0x0F) << 4 | kNormal >> 4;
    EXPECT_EQ(AttributeAt(HexDigitColumn(1), 1), selected);
    EXPECT_EQ(AttributeAt(HexDigitColumn(2) + 1, 1), selected);
    EXPECT_EQ(AttributeAt(HexDigitColumn(2) + 2, 1), kNormal); // the blank behind the block
    EXPECT_EQ(AttributeAt(HexDigitColumn(0), 1), kNormal);
    EXPECT_EQ(Row(2), "");
}

TEST_F(HexEditorScreen, ABlockThatDeletionsMovedPastTheEndIsNotCut)
{
    ASSERT_EQ(Image().HexImageFromBytes(Counting(32)), EFI_SUCCESS);
    // Marks the last eight of 32 bytes. Deleting four leaves 28, so the start at 25 still lies
    // inside but the end at 32 does not, and the cut must refuse the whole block.
    Editor().SelectStart = 25;
    Editor().SelectEnd = 32;
    Image().HexCursorMoveToOffset(20);
    ASSERT_EQ(Image().HexImageDeleteRange(20, 4), EFI_SUCCESS);
    EXPECT_EQ(HexMenuCut(Editor()), EFI_SUCCESS);
    EXPECT_EQ(Message(), "No Block is Selected");
    EXPECT_EQ(Image().Lines().Size(), 28u);

    // A block that still lies in the bytes is cut, and pasted as often as wanted.
    Editor().SelectStart = 3;
    // Positions 3 to 5 are offsets 2 to 4, which hold the values 2, 3 and 4. Two pastes at the
    // front put them there twice, before the 0 and 1 that were left.
    Editor().SelectEnd = 5;
    EXPECT_EQ(HexMenuCut(Editor()), EFI_SUCCESS);
    Image().HexCursorMoveToOffset(0);
    EXPECT_EQ(HexMenuPaste(Editor()), EFI_SUCCESS);
    EXPECT_EQ(HexMenuPaste(Editor()), EFI_SUCCESS);
    const std::vector<uint8_t> bytes = ImageBytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{2, 3, 4, 2, 3, 4, 0, 1}));
    EXPECT_EQ(Editor().SelectStart, 0u);
}

TEST_F(HexEditorScreen, EscapeAtOpenFileKeepsTheBufferWithoutComplaint)
{
    std::vector<uint8_t> memory = Counting(20);
    ASSERT_EQ(Image().MemImageRead(AddressOf(memory.data()), 20, true), EFI_SUCCESS);
    // Queued before the call, because the menu function reads its answer from the keyboard itself.
    Press(SCAN_ESC);
    EXPECT_EQ(HexMenuOpenFile(Editor()), EFI_SUCCESS);
    EXPECT_EQ(Image().BufferType(), HexBufferMemory);
    EXPECT_EQ(ImageBytes(), memory);
}

TEST_F(HexEditorScreen, QuestionsRefuseWhatLiesOutside)
{
    struct CASE {
        EFI_STATUS (*Function)(HexEditor&);
        std::u16string Typed;
        EFI_STATUS Status;
        const char* Message;
    };
    // The image has 20 bytes and offsets are typed in hexadecimal, so 14 is 20, one behind the
    // last valid offset 13. Two bytes from FFFFFFFF run past the end of 32 bits. The block start
    // is refused because the cursor stands behind the last byte, and the paste because no case has
    // cut anything.
    const CASE cases[] = {
        {HexMenuGoToOffset, u"14\r", EFI_SUCCESS, "Invalid Offset"},
        {HexMenuGoToOffset, u"\rxyz\r", EFI_SUCCESS, "Invalid Offset"},
        {HexMenuOpenMemory, u"FFFFFFFF\r2\r", EFI_LOAD_ERROR, "Invalid parameter"},
        {HexMenuOpenMemory, u"0\r0\r", EFI_SUCCESS, ""}, // size 0 asks again, then Escape
        {HexMenuSelectStart, u"", EFI_LOAD_ERROR, "Invalid Block Start"},
        {HexMenuPaste, u"", EFI_SUCCESS, "Nothing to Paste"},
    };
    for (const CASE& test : cases) {
        ASSERT_EQ(Image().HexImageFromBytes(Counting(20)), EFI_SUCCESS);
        Image().HexCursorMoveToOffset(20);
        // Clears what the case before left, or a case that expects no message could fail on an old
        // one.
        StatusBarSetMessage(u"");
        Type(test.Typed);
        EXPECT_EQ(test.Function(Editor()), test.Status) << Plain(test.Typed);
        EXPECT_EQ(Message(), test.Message) << Plain(test.Typed);
        EXPECT_EQ(ImageBytes(), Counting(20));
        // Shows that the function read all its answers, so that none reaches the next case.
        EXPECT_FALSE(KeysLeft());
    }
}

// A pointer of 8 counts a millimetre: 5 counts make a column and 16 a row of 80 by 25.
constexpr int32_t kColumn = 5, kRow = 16;

TEST_F(HexEditorScreen, DraggingThePointerMarksABlock)
{
    EFI_SIMPLE_POINTER_MODE mode = {.ResolutionX = 8, .ResolutionY = 8, .LeftButton = true};
    EFI_SIMPLE_POINTER_PROTOCOL pointer = {.Mode = &mode};
    gEditorScreen.Pointer = &pointer;
    ASSERT_EQ(Image().HexImageFromBytes(Counting(48)), EFI_SUCCESS);
    Image().HexCursorMoveToOffset(0);
    // Movement is relative to where the marker stands, in whole cells here. Drawing after each
    // step lets the later checks see the colours.
    const auto pointerDoes = [this](int32_t columns, int32_t rows, bool down) {
        Editor().MouseInput({columns * kColumn, rows * kRow, 0, down, false});
        Editor().HexImageDraw();
    };

    pointerDoes(3, 0, true); // onto the high digit of byte 2, and press
    EXPECT_EQ(Image().HexCursorOffset(), 1u);
    // A byte takes three columns, two digits and a blank, so nine columns lead from byte 2 to byte
    // 5. One row down that is offset 16 + 4 = 20, or position 21 counted from 1.
    pointerDoes(9, 1, true); // to byte 5 of line 2
    pointerDoes(0, 0, false);
    EXPECT_EQ(Editor().SelectStart, 2u);
    EXPECT_EQ(Editor().SelectEnd, 21u);
    EXPECT_EQ(Image().HexCursorOffset(), 20u);
    const size_t selected = (kNormal & 0x0F) << 4 | kNormal >> 4;
    EXPECT_EQ(AttributeAt(HexDigitColumn(1), 1), selected);
    EXPECT_EQ(AttributeAt(HexDigitColumn(15) + 1, 1), selected);
    EXPECT_EQ(AttributeAt(HexDigitColumn(0), 1), kNormal);
    // The marker stands on the cursor, in the other colours.
    EXPECT_EQ(AttributeAt(HexDigitColumn(4), 2), kNormal);
    EXPECT_EQ(AttributeAt(HexDigitColumn(3), 2), selected);

    // A block dragged backwards is none.
    pointerDoes(0, 0, true);
    pointerDoes(-12, -1, true);
    pointerDoes(0, 0, false);
    EXPECT_EQ(Editor().SelectStart, 0u);
    EXPECT_EQ(Editor().SelectEnd, 0u);
}

} // namespace
} // namespace shell::debug1
