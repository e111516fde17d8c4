// The text editor's lines, cursor rules and editing actions, on a fake screen of 80 by 25.
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/text/text_editor.h"
#include "tests/unit/shell/editors/fake_console.h"
#include "tests/unit/shell/editors/fake_files.h"
#include "tests/unit/shell/support/texts.h"

namespace shell::debug1 {
namespace {

// WriteLines may hand over its output in several pieces, so they are joined here to be compared as
// one file.
std::string Saved(std::span<const TEXT_LINE> lines, uint32_t kind)
{
    std::string bytes;
    const EFI_STATUS status = WriteLines(lines, kind, [&](Bytes piece) {
        bytes.append(piece.begin(), piece.end());
        return EFI_SUCCESS;
    });
    EXPECT_EQ(status, EFI_SUCCESS);
    return bytes;
}

Bytes BytesOfText(const std::string& text)
{
    return BytesAt(text.data(), text.size());
}

constexpr size_t kBottom = FakeConsole::kRows - 1;

class TextLines : public testing::Test, public FakeFirmware {};

TEST_F(TextLines, EachLineKeepsItsEnd)
{
    struct CASE {
        std::string File;
        size_t Lines;
        uint32_t Kind;
    };
    // A line feed followed by a carriage return is one end, as is CR LF. In the third case x, y
    // and z close with LF, CR LF and LF CR, two empty lines close with CR, and "end" is the sixth.
    // A file that ends in a line end has an empty last line. 0xFF alone is no byte order mark and
    // stays ASCII.
    const CASE cases[] = {
        {"a\r\nb", 2, TitleAscii},
        {"a\n", 2, TitleAscii},
        {"x\ny\r\nz\n\r\r\rend", 6, TitleAscii},
        {"\xff", 1, TitleAscii},
        {"", 1, TitleAscii},
        {"n\0ul\0", 1, TitleAscii},
        {std::string("\xff\xfe"
                     "a\0\r\0\n\0\xe9\0",
                     10),
         2, TitleUnicode},
    };
    for (const CASE& one : cases) {
        uint32_t kind = 0;
        Result<Array<TEXT_LINE>> lines = LinesOfBytes(BytesOfText(one.File), kind);
        ASSERT_TRUE(lines);
        EXPECT_EQ(lines->Size(), one.Lines) << one.File;
        EXPECT_EQ(kind, one.Kind) << one.File;
        // Writing the lines again must give the same bytes, with the byte order mark and each
        // line's own kind of end.
        EXPECT_EQ(Saved(lines->Span(), kind), one.File);
    }
    uint32_t kind = 0;
    // One byte behind the mark is half a character, so the file is refused rather than shortened.
    EXPECT_EQ(LinesOfBytes(BytesOfText("\xff\xfe"
                                       "a"),
                           kind)
                  .Status(),
              EFI_LOAD_ERROR);
}

TEST_F(TextLines, ALineLongerThanTheWriteBufferIsWrittenWhole)
{
    // Lines of five and three mebibytes, so that the output has to come through in order and
    // without a gap at any size.
    const std::string file = std::string(5 << 20, 'x') + "\r\n" + std::string(3 << 20, 'y');
    uint32_t kind = 0;
    Result<Array<TEXT_LINE>> lines = LinesOfBytes(BytesOfText(file), kind);
    ASSERT_TRUE(lines);
    EXPECT_EQ(Saved(lines->Span(), kind), file);
}

// Each test gets its own screen, volume and editor. Editor is a member and so already exists when
// the constructor's body sets up the status bar, and it outlives StatusBarFree.
class TextEditing : public testing::Test, public FakeConsole, public FakeFiles {
protected:
    TextEditing() { EXPECT_EQ(StatusBarSetup(), EFI_SUCCESS); }
    ~TextEditing() { StatusBarFree(); }

    TextBuffer& Buffer() { return Editor.Buffer; }

    // Lines, one for each text, all ending in CR LF but the last, read from a file in UCS-2.
    void Load(const std::vector<std::u16string>& texts, uint64_t attribute = 0)
    {
        // The mark makes the loader take the file as UCS-2.
        std::u16string file = u"\ufeff";
        for (const std::u16string& text : texts)
            file += text + u"\r\n";
        // Drops the last CR LF, so "one" and "two" become one CR LF two. The list needs at least
        // one text, or the subtraction would wrap.
        file.resize(file.size() - 2);
        const char* bytes = reinterpret_cast<const char*>(file.data());
        Files[u"t.txt"] = {std::string(bytes, file.size() * sizeof(char16_t)), attribute};
        ASSERT_EQ(Buffer().TextBufferLoad(u"t.txt", true), EFI_SUCCESS);
    }

    // ASSERT_EQ needs a function that returns nothing. A failure leaves only this helper, and the
    // test that called it goes on.
    void Keys(std::initializer_list<EFI_INPUT_KEY> keys)
    {
        for (const EFI_INPUT_KEY& key : keys)
            ASSERT_EQ(Buffer().EditKeyDispatch(key), EFI_SUCCESS);
    }

    EFI_STATUS EditCutLine() { return Buffer().EditCutLine(Editor.Clipboard); }
    // Reads through the clipboard, so a cut must have succeeded first.
    EFI_STATUS EditPasteLine() { return Buffer().EditPasteLine(*Editor.Clipboard); }

    std::string Text(size_t row)
    {
        const TEXT_LINE& line = Buffer().Lines()[row - 1];
        return Plain({line.Text.Data(), line.Size()});
    }

    // As the user counts them: lines and columns from 1, and screen cells with the title bar's
    // row as 1.
    static TEXT_POSITION FromOne(TEXT_POSITION at) { return {at.Row + 1, at.Column + 1}; }
    static TEXT_POSITION OnScreen(TEXT_POSITION cell)
    {
        // The first line of text is on screen row 2, below the title bar.
        return {cell.Row + kFirstTextRow, cell.Column + 1};
    }
    TEXT_POSITION File() { return FromOne(Buffer().FilePosition()); }
    TEXT_POSITION Screen() { return OnScreen(Buffer().DisplayPosition()); }
    TEXT_POSITION Low() { return FromOne(Buffer().LowVisibleRange()); }
    TEXT_POSITION Marker() { return OnScreen(Buffer().MousePosition()); }

    TextEditor Editor; // made afresh for each test, as for each run of edit
};

constexpr EFI_INPUT_KEY kUp = {SCAN_UP, 0}, kDown = {SCAN_DOWN, 0}, kRight = {SCAN_RIGHT, 0},
                        kLeft = {SCAN_LEFT, 0}, kEnd = {SCAN_END, 0}, kDelete = {SCAN_DELETE, 0},
                        kPageDown = {SCAN_PAGE_DOWN, 0}, kPageUp = {SCAN_PAGE_UP, 0},
                        kInsert = {SCAN_INSERT, 0}, kBackspace = {0, u'\b'};

constexpr EFI_INPUT_KEY Char(char16_t character)
{
    return {SCAN_NULL, character};
}

TEST_F(TextEditing, TheCursorStaysInTheTextAndTheViewFollowsIt)
{
    Load({u"0123456789", u"abc", u"last"});
    // Up and Left have nowhere to go at the start. End leads behind the tenth digit, column 11,
    // and Down to a line of three characters, where column 4 is the furthest.
    Keys({kUp, kLeft, kEnd, kDown});
    EXPECT_EQ(File(), (TEXT_POSITION{2, 4})) << "limited to the shorter line";
    Keys({kDown, kEnd, kRight, kDown});
    EXPECT_EQ(File(), (TEXT_POSITION{3, 5})) << "nothing behind the last line";

    Load(std::vector<std::u16string>(31, u"line"));
    for (int i = 0; i < 23; i++)
        Keys({kDown});
    EXPECT_EQ(Screen().Row, 24u);
    EXPECT_EQ(Low().Row, 2u) << "the view scrolled one line";
    Keys({kPageDown, kPageDown});
    EXPECT_EQ(File().Row, 31u);
    Keys({kPageUp, kPageUp, kPageUp});
    EXPECT_EQ(File().Row, 1u);
    EXPECT_EQ(Screen().Row, 2u);
}

TEST_F(TextEditing, TypingPastTheRightEdgeScrollsSideways)
{
    Load({u""});
    for (int i = 0; i < 85; i++)
        Keys({Char(u'x')});
    EXPECT_EQ(Screen().Column, FakeConsole::kColumns);
    // After 85 characters the cursor is in column 86. With that in the last of 80 cells, the first
    // visible column is 86 - 79 = 7.
    EXPECT_EQ(Low().Column, 7u);
    // Insert switches to overwriting, so "o" replaces the first x. At the end there is nothing to
    // replace and "e" is added, which makes 86 characters.
    Keys({kInsert, {SCAN_HOME, 0}, Char(u'o'), kEnd, Char(u'e')});
    EXPECT_EQ(Text(1), "o" + std::string(84, 'x') + "e") << "overwrite inside, append behind";
}

TEST_F(TextEditing, LinesSplitAndJoin)
{
    Load({u"abcd", u"ef"});
    Keys({kRight, kRight, Char(u'\r')});
    EXPECT_EQ(Text(1), "ab");
    EXPECT_EQ(Text(2), "cd");
    EXPECT_EQ(Buffer().Lines()[1].End, LineEndNone);
    // Backspace in the first column joins the line to the one above, and the cursor stays at the
    // seam, behind "ab".
    Keys({kBackspace});
    EXPECT_EQ(Text(1), "abcd");
    EXPECT_EQ(File(), (TEXT_POSITION{1, 3}));
    Keys({kEnd, kDelete});
    EXPECT_EQ(Text(1), "abcdef");
    Load({u"abcdef"}); // as it was saved
    // Delete behind the last character has no line to join and Tab is not taken as text, so
    // neither may mark the file as modified.
    Keys({kEnd, kDelete, Char(u'\t')});
    EXPECT_FALSE(Buffer().FileModified());
    // The dispatch succeeds although the character is refused; only the message tells the user.
    EXPECT_EQ(Buffer().EditKeyDispatch(Char(0xE9)), EFI_SUCCESS);
    EXPECT_EQ(Plain(StatusBarMessage()), "Unknown Command");
}

TEST_F(TextEditing, CutAndPasteWholeLines)
{
    Load({u""});
    EXPECT_EQ(EditCutLine(), EFI_NOT_FOUND);
    EXPECT_EQ(Plain(StatusBarMessage()), "Nothing to Cut");

    Load({u"one", u"two"});
    Keys({kDown});
    // Cutting the last line removes its text but leaves an empty line behind, so the cursor still
    // has a line to stand on.
    ASSERT_EQ(EditCutLine(), EFI_SUCCESS);
    EXPECT_EQ(Buffer().NumLines(), 2u);
    EXPECT_EQ(Text(2), "") << "an empty last line stays";
    Keys({kUp});
    ASSERT_EQ(EditPasteLine(), EFI_SUCCESS);
    ASSERT_EQ(EditPasteLine(), EFI_SUCCESS);
    EXPECT_EQ(Text(1), "two");
    EXPECT_EQ(Text(2), "two");
    EXPECT_EQ(Text(3), "one");

    // The clipboard still holds "two" from the cut above. The refused cut returns success, changes
    // no line and empties the clipboard.
    Load({u"two", u"two", u"one", u""}, EFI_FILE_READ_ONLY);
    EXPECT_EQ(EditCutLine(), EFI_SUCCESS);
    EXPECT_EQ(Plain(StatusBarMessage()), "Read Only File Can Not Be Modified");
    EXPECT_EQ(Buffer().NumLines(), 4u);
    EXPECT_FALSE(Editor.Clipboard) << "a refused cut leaves nothing to paste";
}

TEST_F(TextEditing, SearchAndReplaceGoOnBehindEachReplacement)
{
    Load({u"yyab", u"no", u"ab ab"});
    // The replacement contains the text searched for, so the search must go on behind it. Starting
    // again at the same place would find "ab" inside "xab" without end.
    ASSERT_EQ(Buffer().TextReplaceAll(u"ab", u"xab", 0), EFI_SUCCESS);
    EXPECT_EQ(Text(1), "yyxab");
    EXPECT_EQ(Text(2), "no");
    EXPECT_EQ(Text(3), "xab xab");

    EXPECT_TRUE(Buffer().TextSearch(u"xab", 0));
    EXPECT_EQ(File(), (TEXT_POSITION{1, 3}));
    EXPECT_TRUE(Buffer().TextSearch(u"xab", 3));
    EXPECT_EQ(File(), (TEXT_POSITION{3, 1}));
    EXPECT_FALSE(Buffer().TextSearch(u"nowhere", 0));
    EXPECT_EQ(File(), (TEXT_POSITION{3, 1}));
    // The number is how many characters at the cursor are replaced, so an empty text deletes the
    // first "xab".
    ASSERT_EQ(Buffer().TextReplaceAtCursor(u"", 3), EFI_SUCCESS);
    EXPECT_EQ(Text(3), " xab");

    // Memory that runs out half-way leaves the lines done so far as changes to keep.
    for (size_t count = 0;; count++) {
        Load({u"ab", u"ab"});
        // Each round allows one more allocation than the last, so the failure moves through every
        // step of the replacement until a round succeeds and ends the loop. The limit is lifted
        // before the checks, which allocate as well.
        FailAllocationAfter(count);
        const EFI_STATUS status = Buffer().TextReplaceAll(u"ab", u"c", 0);
        FailAllocationAfter(SIZE_MAX);
        // The file must count as modified exactly when the first line was replaced, whether or not
        // the second one was reached.
        EXPECT_EQ(Buffer().FileModified(), Text(1) == "c") << count;
        if (status == EFI_SUCCESS)
            break;
    }
    EXPECT_EQ(Text(2), "c");
}

TEST_F(TextEditing, AKeyRedrawsOnlyWhatItChanged)
{
    Load(std::vector<std::u16string>(30, u"line"));
    ASSERT_EQ(Buffer().TextBufferSetFileName(u"a.txt"), EFI_SUCCESS);
    Editor.Refresh();
    EXPECT_EQ(Row(1), "line");
    EXPECT_EQ(Row(kBottom), " 1,1" + std::string(55, ' ') + "|INS|   Help: Ctrl-E");
    // A cell that a redraw would overwrite.
    const auto mark = [](size_t row) { WriteAt(0, row, u"#"); };

    mark(0);
    mark(5);
    Keys({Char(u'x')});
    Editor.Refresh();
    EXPECT_EQ(Row(1), "xline") << "the cursor's row";
    EXPECT_EQ(Row(5), "#ine") << "no other row";
    EXPECT_EQ(Row(0),
              "a.txt" + std::string(23, ' ') + "UNICODE" + std::string(14, ' ') + "Modified")
        << "the title shows the change";

    mark(0);
    // The file was modified already, so the title would look the same and its mark stays.
    Keys({kDown, Char(u'y')});
    Editor.Refresh();
    EXPECT_TRUE(Row(0).starts_with("#.txt")) << "nothing new for the title";
    EXPECT_EQ(Row(5), "#ine");
    for (int i = 0; i < 23; i++)
        Keys({kDown});
    // A status bar that is drawn without a request would keep the old position.
    StatusBarRequestRedraw();
    Editor.Refresh();
    EXPECT_EQ(Row(5), "line") << "a scroll draws every row";
    EXPECT_TRUE(Row(kBottom).starts_with(" 25,3 ")) << Row(kBottom);
}

TEST_F(TextEditing, APointerMovesItsMarkerAndAClickTheCursor)
{
    // 10 counts a millimetre: 500 counts are the screen's width or height.
    EFI_SIMPLE_POINTER_MODE mode = {.ResolutionX = 10, .ResolutionY = 10};
    EFI_SIMPLE_POINTER_PROTOCOL pointer = {.Mode = &mode};
    gEditorScreen.Pointer = &pointer;
    Load({u"first", u"second line"});
    Editor.Snapshot();

    // A column is 500 / 80 = 6.25 counts and a row 500 / 25 = 20. From row 2, column 1, 25 counts
    // make four columns and 60 make three rows.
    Editor.MouseInput({.RelativeMovementX = 25, .RelativeMovementY = 60});
    EXPECT_EQ(Marker(), (TEXT_POSITION{5, 5}));
    Editor.MouseInput({.RelativeMovementX = 4});
    EXPECT_EQ(Marker().Column, 5u) << "a part of a cell waits for more";
    // The 4 counts left over and these 3 make 7, enough for one column of 6.25. The -40 are two
    // rows up.
    Editor.MouseInput({.RelativeMovementX = 3, .RelativeMovementY = -40});
    EXPECT_EQ(Marker(), (TEXT_POSITION{3, 6}));
    Editor.TextBufferDraw();
    EXPECT_EQ(AttributeAt(5, 2), InverseOf(kNormal)) << "the marker";
    // The marker changes only the colours of its cell, never the text.
    EXPECT_EQ(Row(2), "second line");

    Editor.MouseInput({.RelativeMovementX = -10000, .RelativeMovementY = -10000});
    EXPECT_EQ(Marker(), (TEXT_POSITION{2, 1})) << "kept in the text area";
    // The line has 11 characters, so a click far to its right puts the cursor in column 12, and
    // the marker then moves to the cursor's cell.
    Editor.MouseInput({.RelativeMovementX = 500, .RelativeMovementY = 50, .LeftButton = true});
    EXPECT_EQ(File(), (TEXT_POSITION{2, 12})) << "behind the end of the line under the marker";
    EXPECT_EQ(Marker(), Screen());
}

} // namespace
} // namespace shell::debug1
