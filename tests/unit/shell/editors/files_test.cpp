// New names, loading whole files and saving beside the old one, on files in memory.
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/support/shell_library.h"
#include "tests/unit/shell/editors/fake_console.h"
#include "tests/unit/shell/editors/fake_files.h"
#include "tests/unit/shell/support/texts.h"

namespace shell::debug1 {
namespace {

// Both fakes are base classes, so they stand before the constructor's body sets up the status bar
// and are still there when the destructor's body frees it.
class EditorFileTest : public testing::Test, public FakeConsole, public FakeFiles {
protected:
    EditorFileTest() { EXPECT_EQ(StatusBarSetup(), EFI_SUCCESS); }
    ~EditorFileTest() { StatusBarFree(); }

    // The size is a local copy because WriteFile overwrites it with the count written. The status
    // of the write goes back to SaveFileSafely, which is how a full volume becomes known to it.
    EFI_STATUS Save(const std::u16string& name, const std::string& text)
    {
        return SaveFileSafely(name, [&](SHELL_FILE_HANDLE file) {
            size_t size = text.size();
            return gShellProtocol->WriteFile(file, &size, text.data());
        });
    }

    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> names;
        for (const auto& [name, file] : Files)
            names.push_back(name);
        return names;
    }
};

TEST_F(EditorFileTest, ANewNameIsOneThatNoFileHas)
{
    EXPECT_EQ(Plain(MakeUnusedNewFileName(u"txt")), "NewFile0.txt");
    Files[u"NewFile0.txt"] = {};
    EXPECT_EQ(Plain(MakeUnusedNewFileName(u"bin")), "NewFile0.bin");
    EXPECT_EQ(Plain(MakeUnusedNewFileName(u"txt")), "NewFile1.txt");
    // With this status a missing file no longer looks like a free name, so the search has to give
    // up with an empty result.
    MissingNameStatus = EFI_DEVICE_ERROR;
    EXPECT_FALSE(MakeUnusedNewFileName(u"txt")) << "no end of trying";
}

TEST_F(EditorFileTest, AWholeFileOrNone)
{
    Files[u"f"] = {"contents", EFI_FILE_READ_ONLY};
    WHOLE_FILE file;
    LOAD_PROBLEM problem = LOAD_PROBLEM::None;
    ASSERT_EQ(LoadWholeFile(u"f", file, problem), EFI_SUCCESS);
    EXPECT_EQ(std::string(file.Bytes.begin(), file.Bytes.end()), "contents");
    EXPECT_TRUE(file.ReadOnly);

    // The fake reports success for 3 of the 8 bytes, so only the count tells the loader that the
    // file is incomplete.
    BytesBeforeShortRead = 3;
    EXPECT_EQ(LoadWholeFile(u"f", file, problem), EFI_LOAD_ERROR) << "not padded with zeros";
    EXPECT_EQ(problem, LOAD_PROBLEM::CannotRead);

    ASSERT_EQ(LoadWholeFile(u"new", file, problem), EFI_SUCCESS);
    EXPECT_TRUE(file.IsNew);
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"f"}) << "the proof of the name is gone";
}

TEST_F(EditorFileTest, ASaveReplacesTheOldFileOnlyWhenItIsWhole)
{
    // A file that the fake creates has attribute 0, so these two survive only if the save carries
    // them over.
    Files[u"f"] = {"old", EFI_FILE_HIDDEN | EFI_FILE_ARCHIVE};
    ASSERT_EQ(Save(u"f", "new text"), EFI_SUCCESS);
    EXPECT_EQ(Files[u"f"].Data, "new text");
    EXPECT_EQ(Files[u"f"].Attribute, EFI_FILE_HIDDEN | EFI_FILE_ARCHIVE);
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"f"});

    // Only 4 of the 11 bytes fit. The old text must stay, and no partly written file may remain
    // beside it.
    Room = 4;
    EXPECT_EQ(Save(u"f", "longer text"), EFI_LOAD_ERROR);
    EXPECT_EQ(Files[u"f"].Data, "new text");
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"f"});

    Room = SIZE_MAX;
    Files[u"other~0"] = {"someone's"};
    ASSERT_EQ(Save(u"other", "x"), EFI_SUCCESS);
    EXPECT_EQ(Files[u"other"].Data, "x");
    EXPECT_EQ(Files[u"other~0"].Data, "someone's") << "a spare name is one that no file has";
}

} // namespace
} // namespace shell::debug1
