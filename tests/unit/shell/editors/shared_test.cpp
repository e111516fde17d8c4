// The bars, questions and keys that both editors share.
#include "shell/commands/diagnostic/editors/common/bars.h"
#include "shell/commands/diagnostic/editors/common/files.h"
#include "shell/commands/diagnostic/editors/common/keys.h"
#include "tests/unit/shell/editors/fake_console.h"
#include "tests/unit/shell/support/texts.h"

namespace shell::debug1 {
namespace {

constexpr size_t kBottom = FakeConsole::kRows - 1;
// The shift bits of a key count only when EFI_SHIFT_STATE_VALID is set with them, so each constant
// carries both.
constexpr uint32_t kLeftControl = EFI_SHIFT_STATE_VALID | EFI_LEFT_CONTROL_PRESSED;
constexpr uint32_t kLeftAlt = EFI_SHIFT_STATE_VALID | EFI_LEFT_ALT_PRESSED;
constexpr uint32_t kLeftShift = EFI_SHIFT_STATE_VALID | EFI_LEFT_SHIFT_PRESSED;

// The title bar is freed even for tests that never set it. The bars go in the destructor's body,
// while the fake console still exists.
class EditorBars : public testing::Test, public FakeConsole {
protected:
    EditorBars() { EXPECT_EQ(StatusBarSetup(), EFI_SUCCESS); }
    ~EditorBars()
    {
        TitleBarFree();
        StatusBarFree();
    }
};

TEST_F(EditorBars, AnswersAreTypedWithinTheirLimit)
{
    struct CASE {
        std::u16string Typed;
        size_t Limit;
        std::string Answer;
    };
    // Characters beyond the limit are dropped, and the line end still closes the answer. A
    // backspace on an empty answer does nothing, and tab and 0x01 add nothing. The last literal is
    // split because \x01 would otherwise take the following b as another hexadecimal digit.
    const CASE cases[] = {
        {u"abc\r", 10, "abc"},
        {u"abcdef\r", 3, "abc"},
        {u"ab\bc\n", 10, "ac"},
        {u"\b\ba\t\x01"
         u"b\r",
         10, "ab"},
    };
    for (const CASE& one : cases) {
        Type(one.Typed);
        const Result<WideString> answer = PromptBarAsk(u"Name:", one.Limit);
        ASSERT_TRUE(answer);
        EXPECT_EQ(Plain(*answer), one.Answer) << Plain(one.Typed);
        EXPECT_FALSE(KeysLeft());
    }
}

TEST_F(EditorBars, AQuestionLeavesCursorAndColoursAsTheyWereEvenAfterEscape)
{
    PlaceCursor(5, 7);
    Type(u"ab");
    Press(SCAN_ESC);
    // Escape gives a status in place of an answer. What was typed stays on the bottom row, which
    // is why the status bar has to be asked to draw itself again.
    EXPECT_EQ(PromptBarAsk(u"File Name to Open:", 100).Status(), EFI_NOT_READY);
    EXPECT_EQ(Row(kBottom), "File Name to Open: ab");
    EXPECT_EQ(AttributeAt(0, kBottom), InverseOf(kNormal));
    EXPECT_EQ(Attribute(), kNormal);
    EXPECT_EQ(CursorColumn(), 5u);
    EXPECT_EQ(CursorRow(), 7u);
    EXPECT_TRUE(StatusBarRedrawRequested());
}

TEST_F(EditorBars, KeysWithShiftOrAltAreIgnored)
{
    PressWith(u'A', kLeftShift);
    PressWith(u'x', kLeftAlt);
    Type(u"b\r");
    EXPECT_EQ(Plain(*PromptBarAsk(u"Go To Line:", 6)), "b");
}

TEST_F(EditorBars, AYesNoQuestionTakesOneCharacterWithoutEcho)
{
    // Return and z are not among the choices and are passed over; n is accepted and comes back as
    // the capital from the list.
    Type(u"\rzn");
    EXPECT_EQ(*PromptBarChoose(u"File modified. Save (Yes/No/Cancel) ?", "YNC"), u'N');
    EXPECT_EQ(Row(kBottom), "File modified. Save (Yes/No/Cancel) ?");
    EXPECT_FALSE(KeysLeft());
    Press(SCAN_ESC);
    EXPECT_EQ(PromptBarChoose(u"Replace (Yes/No/All/Cancel) ?", "YNAC").Status(), EFI_NOT_READY);
}

TEST_F(EditorBars, ALongAnswerShowsItsEndAndNeverTheLastCell)
{
    // The answer has 102 characters and the row 80 cells. The start scrolls out of sight, and the
    // last cell stays free because writing the bottom right corner would scroll the screen.
    const std::u16string typed(100, u'x');
    Type(typed + u"yz\r");
    EXPECT_EQ(PromptBarAsk(u"File to Save: [a]", 200)->Length(), 102u);
    const std::string row = Row(kBottom);
    EXPECT_EQ(row.size(), FakeConsole::kColumns - 1);
    EXPECT_TRUE(row.ends_with("xyz")) << row;
    EXPECT_FALSE(Scrolled());
}

TEST_F(EditorBars, AMessageLastsUntilTheNextRequestedRedraw)
{
    StatusBarSetMessage(u"3 Lines Read");
    StatusBarDraw(1, 1, true);
    // The position and message take 23 cells and the padding 36, so the mode box begins at column
    // 59. Below, 4 and 55 give the same column without a message.
    EXPECT_EQ(Row(kBottom),
              " 1,1       3 Lines Read" + std::string(36, ' ') + "|INS|   Help: Ctrl-E");
    // The position passed is new, yet nothing changes on the screen, because no redraw was
    // requested since the last one.
    StatusBarDraw(1, 2, true);
    EXPECT_TRUE(Row(kBottom).starts_with(" 1,1       3 Lines Read")) << "drawn without a request";
    StatusBarRequestRedraw();
    StatusBarDraw(2, 5, false);
    EXPECT_EQ(Row(kBottom), " 2,5" + std::string(55, ' ') + "|OVR|   Help: Ctrl-E");
    StatusBarSetMessage(std::u16string(100, u'm'));
    // Without a position the message still starts near the left edge, and one of 100 characters is
    // cut before the corner cell.
    StatusBarDraw(kNoPosition, kNoPosition, false);
    EXPECT_TRUE(Row(kBottom).starts_with("  mmm"));
    EXPECT_FALSE(Scrolled());
    EXPECT_EQ(AttributeAt(0, kBottom), InverseOf(kNormal));
    EXPECT_EQ(Attribute(), kNormal);
}

TEST_F(EditorBars, TheTitleShowsTheNameKindAndMarks)
{
    ASSERT_EQ(TitleBarSetText(u"TITLE"), EFI_SUCCESS);
    // Only the last element of the path is shown. A name of 20 characters fits as it is; the one
    // of 21 below is cut to 17 and three dots, again 20 cells.
    const std::u16string twenty = u"fs0:\\dir\\" + std::u16string(20, u'n');
    TitleBarDraw({.FileName = twenty.c_str(), .Kind = TitleAscii, .ReadOnly = true});
    EXPECT_EQ(Row(0), "TITLE " + std::string(20, 'n') + "        ASCII     ReadOnly");
    const std::u16string longer(21, u'n');
    TitleBarDraw({.FileName = longer.c_str(), .Kind = TitleUnicode, .Modified = true});
    EXPECT_EQ(Row(0), "TITLE " + std::string(17, 'n') + "...        UNICODE              Modified");
    TitleBarDraw({.FileName = u"blk0", .Kind = TitleDisk, .Offset = 0x10, .Size = 0x2A});
    EXPECT_EQ(Row(0), "TITLE blk0                   Offset 10 | Size 2A");
    TitleBarDraw({.Kind = TitleMemory});
    EXPECT_EQ(Row(0), "TITLE");
    // The last column has no text but must have the bar's colours, so the bar fills the whole row.
    EXPECT_EQ(AttributeAt(79, 0), InverseOf(kNormal));
}

TEST(EditorKeys, ControlCodesComeFromCharactersOrFromCtrlAlone)
{
    struct CASE {
        char16_t Character;
        uint32_t ShiftState;
        size_t Code;
    };
    // The code is the letter's place in the alphabet, in either case: S is 19 and W is 23. The
    // character 0x13 already is 19. Control together with Alt, other shift keys, and characters
    // that are no letters give 0, which stands for no control code.
    const CASE cases[] = {
        {0x13, 0, 19},
        {0x13, EFI_SHIFT_STATE_VALID, 19},
        {u's', kLeftControl, 19},
        {u'W', EFI_SHIFT_STATE_VALID | EFI_RIGHT_CONTROL_PRESSED, 23},
        {u's', kLeftControl | EFI_LEFT_ALT_PRESSED, 0},
        {u's', kLeftShift, 0},
        {u'1', kLeftControl, 0},
        {u'A', 0, 0},
    };
    for (const CASE& one : cases) {
        const EFI_KEY_DATA key = {{SCAN_NULL, one.Character}, {one.ShiftState, 0}};
        EXPECT_EQ(ControlCodeOf(key), one.Code)
            << static_cast<int>(one.Character) << " " << one.ShiftState;
    }
}

TEST(EditorFiles, NamesAreCheckedByTheirLastElement)
{
    // The limit of 255 characters and the ban on an empty name hold for the part behind the last
    // separator, so a path that ends in a colon or backslash names no file. Square brackets are
    // allowed; other special characters and control characters are not.
    const std::pair<std::u16string, bool> cases[] = {
        {u"fs0:\\dir\\a.txt", true},
        {u"a[1].txt", true},
        {u"a<b", false},
        {u"what?", false},
        {u"fs0:", false},
        {u"dir\\", false},
        {u"", false},
        {u"a\tb", false},
        {std::u16string(255, u'n'), true},
        {u"x\\" + std::u16string(256, u'n'), false},
    };
    for (const auto& [name, allowed] : cases)
        EXPECT_EQ(EditorFileNameAllowed(name), allowed) << Plain(name);
}

// An editor that counts what the loop gives it.
class CountingEditor : public EDITOR<CountingEditor> {
public:
    explicit CountingEditor(const EDITOR_KEYS<CountingEditor>& keys) : EDITOR(keys) {}

    void Snapshot() {}
    void MouseInput(const EFI_SIMPLE_POINTER_STATE&) {}
    void KeyArrived(bool understood) { Understood += understood; }
    EFI_STATUS EditKey(const EFI_INPUT_KEY& key)
    {
        // Keys without a character, such as Delete, are recorded by their scan code.
        Edited.push_back(key.UnicodeChar ? key.UnicodeChar : key.ScanCode);
        return EFI_SUCCESS;
    }
    // Takes the message down before drawing, since a draw may remove it from the bar.
    void Refresh()
    {
        Messages.push_back(Plain(StatusBarMessage()));
        StatusBarDraw(1, 1, true);
    }
    bool Modified() const { return IsModified; }

    std::vector<uint16_t> Edited;
    std::vector<std::string> Messages;
    size_t Understood = 0;
    bool IsModified = false;
};

// Keeps its value from one test to the next, so a test sets it before it runs a loop that reaches
// Fail.
constinit EFI_STATUS gNextResult = EFI_SUCCESS;

EFI_STATUS Fail(CountingEditor&)
{
    return gNextResult;
}

EFI_STATUS Leave(CountingEditor& editor)
{
    editor.Exit = true;
    return EFI_SUCCESS;
}

// The place in the table is the function key: F1 runs Fail and F2 runs Leave. F11 has no entry.
constexpr EDITOR_KEYS<CountingEditor>::FUNCTION kFunctions[] = {Fail, Leave};
constexpr EDITOR_KEYS<CountingEditor> kKeys = {
    kFunctions, ControlKeyTable<CountingEditor>({{'S', Fail}, {'Q', Leave}})};

TEST_F(EditorBars, TheLoopSendsEachKeyWhereItsTableSays)
{
    CountingEditor editor(kKeys);
    Type(u"a\r");
    Press(SCAN_DELETE);
    Press(SCAN_F11);
    PressWith(u'x', kLeftAlt);
    // The keys are only queued until the loop starts, so setting the result here is early enough
    // for both Ctrl-S and F1.
    gNextResult = EFI_VOLUME_FULL;
    PressWith(u's', kLeftControl);
    Press(SCAN_F1);
    Press(SCAN_F2);
    EXPECT_EQ(RunEditorKeyLoop(editor), EFI_SUCCESS);
    EXPECT_EQ(editor.Edited, (std::vector<uint16_t>{u'a', u'\r', SCAN_DELETE}));
    // One entry for each of the eight keys, as the loop refreshes after each of them, even the one
    // that leaves. The empty text at the end shows that an old error does not outlast the next
    // successful key.
    const std::vector<std::string> messages = {
        "",
        "",
        "",
        "Unknown Command",
        "Unknown Command",
        "Disk Error. Try Again",
        "Disk Error. Try Again",
        "",
    };
    EXPECT_EQ(editor.Messages, messages);
    EXPECT_EQ(editor.Understood, 7u);
}

TEST_F(EditorBars, RunningOutOfMemoryEndsOnlyAnEditorWithoutChanges)
{
    CountingEditor editor(kKeys);
    gNextResult = EFI_OUT_OF_RESOURCES;
    // With unsaved changes the failure only shows a message and the loop goes on, so it needs
    // Ctrl-Q, character 0x11, to end. The unchanged editor below gets no such key: the failure
    // itself ends its loop and is returned.
    editor.IsModified = true;
    Press(SCAN_F1);
    Type(u"\x11");
    EXPECT_EQ(RunEditorKeyLoop(editor), EFI_SUCCESS);
    EXPECT_EQ(editor.Messages.front(), "Memory allocation was not successful");

    CountingEditor unchanged(kKeys);
    Press(SCAN_F1);
    EXPECT_EQ(RunEditorKeyLoop(unchanged), EFI_OUT_OF_RESOURCES);
}

} // namespace
} // namespace shell::debug1
