// hexedit's image and its three sources, in a shell whose FS0: is a small FAT volume.
#include <gtest/gtest.h>

#include <vector>

#include "base/dxe/protocol.h"
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/commands/diagnostic/editors/common/screen.h"
#include "shell/commands/diagnostic/editors/hex/sources.h"
#include "shell/support/file_search.h"
#include "shell/support/shell_library.h"
#include "tests/support/disk_tools.h"
#include "tests/support/firmware/firmware.h"
#include "tests/support/firmware/shell_command.h"
#include "tests/unit/shell/editors/debug_texts.h"
#include "tests/unit/shell/hexedit/counted_bytes.h"
#include "tests/unit/shell/support/texts.h"
#include "uefi/protocol/block_io.h"

namespace shell::debug1 {
namespace {

constexpr size_t kSectorSize = 512; // mformat's

std::string Message()
{
    return Plain(StatusBarMessage());
}

// The bases are built left to right and torn down in reverse, so the firmware is up before the
// editor is made and still there when the editor goes. A test body starts with an empty editor and
// a screen of known size.
class HexImageTest : public ShellOnVolume, public TestHexEditor {
protected:
    HexImageTest()
    {
        gEditorScreen.Rows = 25;
        gEditorScreen.Columns = 80;
    }
    ~HexImageTest() override
    {
        // The destructor body runs before members and bases go, so the status bar is freed while
        // the texts, the editor and the firmware still exist. The screen is a global, and clearing
        // it keeps this size from reaching the next test.
        StatusBarFree();
        gEditorScreen = {};
    }

    // The editor reaches files through the shell library.
    void InShell(size_t sectors, const std::string& script, FunctionRef<void()> work)
    {
        // Hides the base's method of the same name. The library is bound inside the callback
        // because the shell has to be running by then, and before `work`, whose file accesses go
        // through it.
        ShellOnVolume::InShell(sectors, script, [&] {
            BindShellLibrary(gImageHandle);
            work();
        });
    }

private:
    DebugTexts texts_;
};

TEST_F(HexImageTest, LinesOfSixteenEndWithRoom)
{
    struct CASE {
        size_t Size, Lines, LastLineSize;
    };
    // An image has size / 16 + 1 lines, so there is a place to type behind the last byte. 16 bytes
    // give one full line and an empty one, and 40 give 16, 16 and 8. Even an empty image has one
    // line.
    for (const CASE& test : {CASE{0, 1, 0}, CASE{16, 2, 0}, CASE{17, 2, 1}, CASE{40, 3, 8}}) {
        const std::vector<uint8_t> bytes = Counting(test.Size);
        ASSERT_EQ(Image().HexImageFromBytes(bytes), EFI_SUCCESS);
        EXPECT_EQ(Image().Lines().LineCount(), test.Lines) << test.Size;
        EXPECT_EQ(Image().Lines().LineSize(test.Lines - 1), test.LastLineSize) << test.Size;
        // A line behind the last one may be asked for, and has size 0.
        EXPECT_EQ(Image().Lines().LineSize(test.Lines), 0u);
    }
}

TEST_F(HexImageTest, DeletingARangeMovesTheCursorOffIt)
{
    struct CASE {
        size_t Cursor, Offset, Count, After;
    };
    // Cursor 40 is the place behind the last of 40 bytes, a valid position for typing. With ten
    // bytes gone, that place is 30. Cursor 20 stands four bytes behind its new place because the
    // range 10 to 13 lay before it.
    const CASE cases[] = {
        {3, 10, 4, 3},    // before the range: stays
        {12, 10, 4, 10},  // inside: to its start
        {20, 10, 4, 16},  // behind: moves down with its byte
        {40, 30, 10, 30}, // at the end: stays at the end
    };
    for (const CASE& test : cases) {
        ASSERT_EQ(Image().HexImageFromBytes(Counting(40)), EFI_SUCCESS);
        Image().HexCursorMoveToOffset(test.Cursor);
        uint8_t saved[16] = {};
        ASSERT_EQ(Image().HexImageDeleteRange(test.Offset, test.Count, {saved, test.Count}),
                  EFI_SUCCESS);
        EXPECT_EQ(Image().HexCursorOffset(), test.After) << test.Cursor;
        // In a counted image a byte's value is its old offset, so values tell which bytes were
        // handed back and which moved up.
        EXPECT_EQ(saved[0], test.Offset);
        EXPECT_EQ(Image().Lines().Size(), 40 - test.Count);
        // The last case deletes up to the end, and then no byte has moved to the offset.
        if (test.Offset + test.Count < 40)
            EXPECT_EQ(Image().Lines().At(test.Offset), test.Offset + test.Count);
    }
}

TEST_F(HexImageTest, ARangeBeyondTheEndIsRefusedWhole)
{
    ASSERT_EQ(Image().HexImageFromBytes(Counting(32)), EFI_SUCCESS);
    // 28 + 8 ends at 36, past the 32 bytes. SIZE_MAX + 2 wraps round to 1, which a plain check of
    // the sum would accept. Offset 33 is out of range even when nothing is to be deleted.
    for (const auto& [offset, count] : {std::pair<size_t, size_t>{28, 8}, {SIZE_MAX, 2}, {33, 0}}) {
        EXPECT_EQ(Image().HexImageDeleteRange(offset, count), EFI_INVALID_PARAMETER);
        EXPECT_EQ(ImageBytes(), Counting(32));
    }
}

TEST_F(HexImageTest, InsertingKeepsTheCursorOnItsByte)
{
    ASSERT_EQ(Image().HexImageFromBytes(Counting(20)), EFI_SUCCESS);
    Image().HexCursorMoveToOffset(18);
    const uint8_t bytes[] = {0xAA, 0xBB};
    ASSERT_EQ(Image().HexImageInsertBytes(5, bytes), EFI_SUCCESS);
    EXPECT_EQ(Image().HexCursorOffset(), 20u);
    EXPECT_EQ(Image().Lines().At(5), 0xAA);
    EXPECT_EQ(Image().Lines().At(20), 18);
    EXPECT_EQ(Image().BufferPosition(), (HEX_POSITION{1, 4}));
    EXPECT_EQ(Image().DisplayPosition(), (HEX_POSITION{1, HexDigitColumn(4)}));
}

TEST_F(HexImageTest, TheViewFollowsTheCursorDownAndBack)
{
    ASSERT_EQ(Image().HexImageFromBytes(Counting(100 * 16)), EFI_SUCCESS);
    Image().HexCursorMoveToOffset(0);
    Image().HexCursorMoveTo(22, 0, true); // the last of 23 text rows shows the 23rd line
    EXPECT_EQ(Image().LowVisibleRow(), 0u);
    // Row 23 is one below the last text row, so the view moves by a single line and the cursor
    // stays on the bottom row, 22.
    Image().HexCursorMoveTo(23, 0, true);
    EXPECT_EQ(Image().LowVisibleRow(), 1u);
    EXPECT_EQ(Image().DisplayPosition().Row, 22u);
    // The flag chooses the digit: true is the first of a byte's two, false the second, which is
    // why the expected column is one further right.
    Image().HexCursorMoveTo(0, 2, false);
    EXPECT_EQ(Image().LowVisibleRow(), 0u);
    EXPECT_EQ(Image().DisplayPosition(), (HEX_POSITION{0, HexDigitColumn(2) + 1}));
}

// A disk that insists on buffers aligned to 4 KiB, as some controllers do.
EFI_BLOCK_IO_PROTOCOL gAligned = {};

void InsistOnAlignment(EFI_BLOCK_IO_PROTOCOL& disk)
{
    // The copy has to be taken before the functions are replaced, or the wrappers would call
    // themselves without end. It is a global because lambdas that serve as plain function pointers
    // can capture nothing.
    gAligned = disk;
    disk.Media->IoAlign = 4096;
    disk.ReadBlocks = [](EFI_BLOCK_IO_PROTOCOL* self, uint32_t id, EFI_LBA lba, size_t size,
                         void* at) {
        TRY(Require(IsAligned(AddressOf(at), 4096), EFI_INVALID_PARAMETER));
        return gAligned.ReadBlocks(self, id, lba, size, at);
    };
    disk.WriteBlocks = [](EFI_BLOCK_IO_PROTOCOL* self, uint32_t id, EFI_LBA lba, size_t size,
                          const void* at) {
        TRY(Require(IsAligned(AddressOf(at), 4096), EFI_INVALID_PARAMETER));
        return gAligned.WriteBlocks(self, id, lba, size, at);
    };
}

TEST_F(HexImageTest, DiskRangesMustLieOnTheMedium)
{
    constexpr uint64_t kSectors = 64, kLast = kSectors - 1;
    InShell(kSectors, "true", [&] {
        InsistOnAlignment(*ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Disk));
        // The last block, 63, can still be read. Its 512 bytes make 32 full lines and the empty
        // one behind them, hence 33.
        ASSERT_EQ(Image().DiskImageRead(u"blk0", kLast, 1, false), EFI_SUCCESS) << Message();
        EXPECT_EQ(Message(), "33 Lines Read");

        struct CASE {
            const char16_t* Device;
            uint64_t Offset, Count;
            EFI_STATUS Status;
            const char* Message;
        };
        // The first two ranges end one block past the medium, and an empty range is refused too.
        // UINT64_MAX + 2 wraps to 1. UINT64_MAX / 256 blocks of 512 bytes are more than 64 bits
        // can count, so a size worked out in bytes would wrap as well.
        const CASE cases[] = {
            {u"blk0", kLast, 2, EFI_LOAD_ERROR, "Invalid Offset + Size"},
            {u"blk0", kSectors, 1, EFI_LOAD_ERROR, "Invalid Offset + Size"},
            {u"blk0", 0, 0, EFI_LOAD_ERROR, "Invalid Offset + Size"},
            {u"blk0", UINT64_MAX, 2, EFI_LOAD_ERROR, "Invalid Offset + Size"},
            {u"blk0", 1, UINT64_MAX / 256, EFI_LOAD_ERROR, "Invalid Offset + Size"},
            {u"nosuch", 0, 1, EFI_INVALID_PARAMETER, "Cannot Find Device"},
        };
        for (const CASE& test : cases) {
            EXPECT_EQ(
                Image().HexImageRead({HexBufferDisk, test.Device, test.Offset, test.Count}, false),
                test.Status);
            EXPECT_EQ(Message(), test.Message);
            // What failed to read changed nothing: a save still goes to the block read last.
            EXPECT_EQ(Image().HexCurrentSource().Offset, kLast);
            EXPECT_EQ(Image().Lines().Size(), kSectorSize);
        }

        const std::vector<uint8_t> before = Volume;
        TypeByte(5, 0x5A);
        ASSERT_EQ(Image().HexImageSave(Image().HexCurrentSource()), EFI_SUCCESS);
        EXPECT_FALSE(Image().Modified());
        // Block 63 starts at byte 63 * 512 = 32256, so the typed byte is number 32261 of the disk.
        // A write to a wrong block, or a stray byte in the right one, shows up here.
        for (size_t index = 0; index < Volume.size(); index++) {
            if (index != kLast * kSectorSize + 5)
                ASSERT_EQ(Volume[index], before[index]) << index;
        }
        EXPECT_EQ(Volume[kLast * kSectorSize + 5], 0x5A);
    });
}

// The free space is the last line of mdir's listing. awk blanks its last two words, "bytes free",
// and removes the spaces that group the digits, which leaves a number for head. The filler then
// takes all that room.
constexpr char kFillVolume[] =
    "printf old | mcopy -i $f - ::a.bin && "
    "free=$(mdir -i $f :: | awk '/bytes free/{$NF=\"\";$(NF-1)=\"\"; gsub(/ /,\"\"); print}') && "
    "head -c $free /dev/zero | mcopy -i $f - ::fill";

TEST_F(HexImageTest, ASaveThatDoesNotFitKeepsTheOldFile)
{
    InShell(128, kFillVolume, [&] {
        ASSERT_EQ(Image().FileImageRead(u"a.bin", false), EFI_SUCCESS) << Message();
        const std::vector<uint8_t> more(4096, 0x77);
        ASSERT_EQ(Image().HexImageInsertBytes(3, more), EFI_SUCCESS);
        // Set by hand, so that the check after the save shows that a failed save leaves the change
        // marked as unsaved.
        Image().SetModified(true);
        EXPECT_EQ(Image().FileImageSave(u"a.bin"), EFI_LOAD_ERROR);
        EXPECT_EQ(Message(), "Write File Failed");
        EXPECT_TRUE(Image().Modified());
    });
    EXPECT_EQ(Mtools("mtype -i $f ::a.bin"), "old");
    // The exact listing also shows that the failed save left no other file behind.
    EXPECT_EQ(Mtools("mdir -b -i $f ::"), "::/a.bin\n::/fill\n");
    // The word is printed only if fsck.fat exits with success, so a damaged file system gives an
    // empty string.
    EXPECT_EQ(Mtools("fsck.fat -n $f >/dev/null && echo clean"), "clean\n");
}

TEST_F(HexImageTest, ASaveReplacesTheFileAndKeepsItsAttributes)
{
    InShell(128, "printf old | mcopy -i $f - ::a.bin && mattrib -i $f +h +s ::a.bin", [&] {
        ASSERT_EQ(Image().FileImageRead(u"a.bin", false), EFI_SUCCESS) << Message();
        const uint8_t bytes[] = {'n', 'e', 'w', ' '};
        ASSERT_EQ(Image().HexImageInsertBytes(0, bytes), EFI_SUCCESS);
        Image().SetModified(true);
        EXPECT_EQ(Image().FileImageSave(u"a.bin"), EFI_SUCCESS);
        // "new " before "old" makes seven bytes, which fit on one line.
        EXPECT_EQ(Message(), "1 Lines Written");
        EXPECT_FALSE(Image().Modified());
    });
    EXPECT_EQ(Mtools("mtype -i $f ::a.bin"), "new old");
    EXPECT_EQ(Mtools("mattrib -i $f ::a.bin"), "  A  SH      ::/a.bin\n");
    // The file is now hidden, and -a makes mdir list it, along with any hidden leftover of the
    // save.
    EXPECT_EQ(Mtools("mdir -b -a -i $f ::"), "::/a.bin\n");
    EXPECT_EQ(Mtools("fsck.fat -n $f >/dev/null && echo clean"), "clean\n");
}

// Creating a file makes no folder on its way, so a name in a missing folder is refused.
TEST_F(HexImageTest, ANameInAMissingFolderIsRefusedAndMakesNothing)
{
    InShell(128, "true", [&] {
        EXPECT_EQ(Image().FileImageRead(u"a\\new.bin", false), EFI_NOT_FOUND);
        EXPECT_EQ(Message(), "Read error on file a\\new.bin: Not Found");
    });
    // No entry at all means that the folder "a" was not made either.
    EXPECT_EQ(Mtools("mdir -b -a -i $f :: | wc -l"), "0\n");
    EXPECT_EQ(Mtools("fsck.fat -n $f >/dev/null && echo clean"), "clean\n");
}

TEST_F(HexImageTest, AReadOnlyFileIsRefusedAsAFailure)
{
    InShell(128, "printf old | mcopy -i $f - ::a.bin && mattrib -i $f +r ::a.bin", [&] {
        ASSERT_EQ(Image().FileImageRead(u"a.bin", false), EFI_SUCCESS) << Message();
        EXPECT_TRUE(Image().FileImage().ReadOnly);
        TypeByte(0, 'O');
        EXPECT_EQ(Image().FileImageSave(u"a.bin"), EFI_ACCESS_DENIED);
        EXPECT_EQ(Message(), "Read Only File Can Not Be Saved");
        EXPECT_TRUE(Image().Modified());
    });
    EXPECT_EQ(Mtools("mtype -i $f ::a.bin"), "old");
}

TEST_F(HexImageTest, TheEditorNeedsCpuIo)
{
    // No CPU I/O protocol is installed here, so the editor gives up at its start. The next test
    // installs one for that reason.
    InShell(128, "printf old | mcopy -i $f - ::a.bin", [&] {
        const std::string shown = Run(u"hexedit a.bin");
        EXPECT_NE(shown.find("MainEditor init failed on BufferImage init\n"), std::string::npos);
        EXPECT_NE(shown.find("hexedit: Initialization failed\n"), std::string::npos);
        EXPECT_EQ(Status, EFI_UNSUPPORTED);
    });
}

// The whole editor, typed at over the serial line: a block behind the end is not cut, and a file
// whose save fails is not left.
TEST_F(HexImageTest, ABlockBehindTheEndIsNotCutAndAFailedSaveIsNotLeft)
{
    // The functions of this protocol are all null: the editor needs to find it in order to start,
    // and this test has it access no memory or ports. The null handle asks for a new one.
    EFI_CPU_IO2_PROTOCOL io = {};
    EFI_HANDLE handle = nullptr;
    ASSERT_EQ(InstallProtocols(handle, {&io}), EFI_SUCCESS);
    InShell(128, "head -c 32 /dev/zero | mcopy -i $f - ::a.bin && mattrib -i $f +r ::a.bin", [&] {
        // Goes to 18 and marks the start of a block, goes to 1F and marks its end, then deletes
        // four bytes at 14. The 32 bytes shrink to 28, so the end of the block lies behind the
        // last byte, 1B, when the cut comes. Quitting with "y" tries a save, which the read-only
        // file refuses, and the second quit answers "n". The literals are split because a hex
        // escape swallows any hex digits that follow: "\x07" and "18" in one literal would be a
        // single escape.
        Type("\x07"
             "18\r"
             "\x14"
             "\x07"
             "1F\r"
             "\x04"
             "\x07"
             "14\r"
             "\x1b[3~\x1b[3~\x1b[3~\x1b[3~"
             "\x18"
             "\x11"
             "y"
             "\x11"
             "n");
        const std::string shown = Run(u"hexedit a.bin");
        EXPECT_EQ(Status, EFI_SUCCESS);
        EXPECT_NE(shown.find("No Block is Selected"), std::string::npos);
        EXPECT_NE(shown.find("Read Only File Can Not Be Saved"), std::string::npos);
        // The second line has 12 bytes left of its 16: the four deletes took effect and the cut
        // took nothing.
        EXPECT_NE(shown.find("00000010 00 00 00 00 00 00 00 00  00 00 00 00    "),
                  std::string::npos);
    });
    // Without -v, od would print a star for the second line, which repeats the first. 32 zero
    // bytes are 64 digits.
    EXPECT_EQ(Mtools("mtype -i $f ::a.bin | od -v -An -tx1 | tr -d ' \n'"), std::string(64, '0'));
}

// Each allocation and each write of a read, a change and a save fails in turn: the file holds its
// old bytes or its new ones, and no memory is lost.
TEST_F(HexImageTest, ASaveWithoutMemoryOrWritesLosesNothing)
{
    InShell(128, "printf old | mcopy -i $f - ::a.bin", [&] {
        const auto contents = [] {
            WHOLE_FILE file;
            LOAD_PROBLEM problem = LOAD_PROBLEM::None;
            EXPECT_EQ(LoadWholeFile(u"a.bin", file, problem), EFI_SUCCESS);
            return std::string(file.Bytes.begin(), file.Bytes.end());
        };
        // Flipping bit 0x20 turns "o" into "O" and back, so a save that works always changes the
        // file, whatever the run before it left there. The result of the save is not looked at,
        // because the file's contents decide.
        const auto edit = [this] {
            if (IsError(Image().FileImageRead(u"a.bin", true)))
                return;
            ASSERT_EQ(Image().Lines().Size(), 3u);
            TypeByte(0, Image().Lines().At(0) ^ 0x20);
            Image().FileImageSave(u"a.bin");
        };
        // One run without faults comes first, so that memory kept from a first use is not counted
        // as lost. The new editor drops the image before the blocks are counted.
        edit();
        NewEditor();
        const size_t blocks = HeapBlocks.size();
        for (standin::board::Fault* fault : {&AllocationFault, &WriteFault}) {
            // Fails number `count` of the allocations or writes, and goes on until a run ends
            // before its fault is reached.
            for (size_t count = 0;; count++) {
                const std::string before = contents();
                const bool struck = Strikes(*fault, count, edit);
                const std::string after = contents();
                EXPECT_TRUE(after == before || after[0] == (before[0] ^ 0x20)) << count;
                EXPECT_EQ(after.substr(1), "ld") << count;
                // Comes before the break, so that the last run's image is also freed when the
                // blocks are compared.
                NewEditor();
                if (!struck)
                    break;
            }
        }
        EXPECT_LE(HeapBlocks.size(), blocks);
    });
    EXPECT_EQ(Mtools("fsck.fat -n $f >/dev/null && echo clean"), "clean\n");
}

} // namespace
} // namespace shell::debug1
