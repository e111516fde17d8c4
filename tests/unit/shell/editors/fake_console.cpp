/*
 * Stands in for the UEFI text console while an editor runs under test. The constructor fills the
 * protocol and boot service tables with small functions that draw into a grid of cells and take
 * keys from a queue, then hands the screen to the editors. A test queues keys, runs the editor and
 * reads back rows, attributes and the cursor.
 */
#include "tests/unit/shell/editors/fake_console.h"

namespace {

// The tables hold plain function pointers, which cannot capture an object, so they find the
// console here. Only one console may exist at a time.
FakeConsole* gConsole;

// What a test that runs out of keys gets: an Escape for each question, so that none waits.
constexpr EFI_KEY_DATA kEscape = {{SCAN_ESC, 0}, {}};

} // namespace

FakeConsole* FakeConsole::Self()
{
    return gConsole;
}

FakeConsole::FakeConsole()
    : cells_(kRows, std::u16string(kColumns, u' ')),
      attributes_(kRows, std::vector<size_t>(kColumns, kNormal))
{
    gConsole = this;
    // The tables point into this object, so it must not be copied or moved.
    out_.Mode = &mode_;
    out_.OutputString = [](EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const char16_t* text) {
        for (; *text; text++)
            Self()->Put(*text);
        return EFI_SUCCESS;
    };
    out_.SetAttribute = [](EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, size_t attribute) {
        Self()->mode_.Attribute = static_cast<int32_t>(attribute);
        return EFI_SUCCESS;
    };
    out_.SetCursorPosition = [](EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, size_t column, size_t row) {
        // A position off the screen is refused and the cursor stays put.
        if (column >= kColumns || row >= kRows)
            return EFI_UNSUPPORTED;
        Self()->mode_.CursorColumn = static_cast<int32_t>(column);
        Self()->mode_.CursorRow = static_cast<int32_t>(row);
        return EFI_SUCCESS;
    };
    out_.EnableCursor = [](EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, bool visible) {
        Self()->mode_.CursorVisible = visible;
        return EFI_SUCCESS;
    };
    out_.QueryMode = [](EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, size_t, size_t* columns, size_t* rows) {
        *columns = kColumns;
        *rows = kRows;
        return EFI_SUCCESS;
    };
    in_.ReadKeyStrokeEx = [](EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*, EFI_KEY_DATA* key) {
        std::deque<EFI_KEY_DATA>& keys = Self()->keys_;
        *key = keys.empty() ? kEscape : keys.front();
        if (!keys.empty())
            keys.pop_front();
        return EFI_SUCCESS;
    };
    // The first event counts as ready at once, so waiting for a key never blocks.
    BootServices.WaitForEvent = [](size_t, const EFI_EVENT*, size_t* index) {
        *index = 0;
        return EFI_SUCCESS;
    };
    BootServices.CheckEvent = [](EFI_EVENT) { return EFI_SUCCESS; };
    BootServices.Stall = [](size_t) { return EFI_SUCCESS; };
    SystemTable.ConOut = &out_;

    using shell::debug1::gEditorScreen;
    gEditorScreen = {.Rows = kRows, .Columns = kColumns, .Colours = kNormal, .Keys = &in_};
}

FakeConsole::~FakeConsole()
{
    // The screen holds a pointer to in_, which is about to go.
    shell::debug1::gEditorScreen = {};
    gConsole = nullptr;
}

void FakeConsole::Type(std::u16string_view characters)
{
    for (const char16_t character : characters)
        keys_.push_back({{SCAN_NULL, character}, {}});
}

void FakeConsole::Press(uint16_t scanCode)
{
    keys_.push_back({{scanCode, 0}, {}});
}

void FakeConsole::PressWith(char16_t character, uint32_t shiftState)
{
    keys_.push_back({{SCAN_NULL, character}, {shiftState, 0}});
}

std::string FakeConsole::Row(size_t row) const
{
    std::string text;
    for (const char16_t character : cells_[row])
        text += character < 0x80 ? static_cast<char>(character) : '?';
    // In a blank row nothing is found, and npos + 1 wraps to 0, which gives an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

void FakeConsole::Put(char16_t character)
{
    size_t column = CursorColumn();
    size_t row = CursorRow();
    // On failure this returns from Put alone: the character is dropped and the cursor stays, while
    // the editor runs on.
    ASSERT_TRUE(character >= u' ' && character != 0x7F) << "a control character reached the screen";
    cells_[row][column] = character;
    attributes_[row][column] = Attribute();
    // After column 79 the cursor moves to the next row. In row 24 it stays in that row and the
    // scroll is only recorded; the cells do not move.
    if (++column == kColumns) {
        column = 0;
        scrolled_ |= row == kRows - 1;
        row = std::min(row + 1, kRows - 1);
    }
    mode_.CursorColumn = static_cast<int32_t>(column);
    mode_.CursorRow = static_cast<int32_t>(row);
}
