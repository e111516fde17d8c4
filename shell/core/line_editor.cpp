#include "shell/core/line_editor.h"

#include "base/dxe/console.h"
#include "shell/core/completion.h"
#include "shell/core/console_logger.h"
#include "shell/core/global_record.h"
#include "shell/core/messages.h"
#include "shell/core/standard_files.h"
#include "shell/support/print.h"
#include "shell/support/prompt.h"

namespace shell {
namespace {

constexpr size_t kHistoryLimit = 32;

constexpr EFI_INPUT_KEY kPageUpKey = {SCAN_PAGE_UP, 0};
constexpr EFI_INPUT_KEY kPageDownKey = {SCAN_PAGE_DOWN, 0};
constexpr EFI_INPUT_KEY kListHistoryKey = {SCAN_F7, 0};

// Without memory the line is simply not remembered.
void AddLineToHistory(WideView line)
{
    WideString copy(line);
    if (!copy.IsEmpty() && gShell.History.Append(std::move(copy)) &&
        gShell.History.Size() > kHistoryLimit)
        gShell.History.Remove(0);
}

void ShowHistoryList(size_t columns, size_t rows)
{
    constexpr size_t kNumberWidth = 5;
    size_t number = 0;
    size_t rowsOnPage = 0;
    for (const WideString& line : gShell.History) {
        const size_t height = (line.Length() + kNumberWidth) / columns + 1;
        if (rowsOnPage + height >= rows) {
            (void)PromptForAnswerById(PromptEnterToContinue, core::Msg::PressEnter);
            rowsOnPage = 0;
        }
        PrintData("%2d. %s\n", ++number, line);
        rowsOnPage += height;
    }
}

// A line and its picture on the screen, which it never makes longer than a screen can show.
class ShownLine {
public:
    ShownLine(std::span<char16_t> buffer, size_t columns, size_t rows)
        : columns_(columns),
          rows_(rows),
          start_(ScreenCursor()),
          buffer_(buffer.first(std::min(buffer.size(), (rows - 1) * columns - start_ % columns)))
    {
        std::fill(buffer_.begin(), buffer_.end(), 0);
    }

    WideView Text() const { return {buffer_.data(), length_}; }
    size_t Cursor() const { return cursor_; }
    bool IsFull() const { return length_ + 1 >= buffer_.size(); }

    void MoveTo(size_t index)
    {
        cursor_ = std::min(index, length_);
        const size_t cell = start_ + cursor_;
        if (cell != ScreenCursor())
            screen_.SetCursorPosition(&screen_, cell % columns_, cell / columns_);
    }

    // Puts as much of `text` as fits in the place of `count` characters, and the cursor behind it.
    void Replace(size_t index, size_t count, WideView text)
    {
        const size_t oldLength = length_;
        const WideView tail = Text().substr(std::min(index + count, length_));
        text = text.substr(0, buffer_.size() - 1 - index - tail.size());
        MoveBytes(&buffer_[index + text.size()], tail.data(), tail.size() * sizeof(char16_t));
        text.copy(&buffer_[index], text.size());
        length_ = index + text.size() + tail.size();

        Redraw(index, std::max(length_, oldLength));
        MoveTo(index + text.size());
    }

    void Finish()
    {
        MoveTo(length_);
        OutputText(screen_, u"\r\n");
    }

private:
    // Cells are counted from the top left corner, row by row.
    size_t ScreenCursor() const
    {
        return screen_.Mode->CursorRow * columns_ + screen_.Mode->CursorColumn;
    }

    void Redraw(size_t from, size_t to)
    {
        MoveTo(from);
        std::fill(&buffer_[length_], &buffer_[to], u' ');
        OutputText(screen_, {&buffer_[from], to - from});
        std::fill(&buffer_[length_], &buffer_[to], 0);
        while (start_ + to >= rows_ * columns_)
            start_ -= columns_; // the screen has scrolled
    }

    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& screen_ = *gSystemTable->ConOut;
    size_t columns_;
    size_t rows_;
    size_t start_;
    std::span<char16_t> buffer_;
    size_t length_ = 0;
    size_t cursor_ = 0;
};

// What the keys do to a line.
class LineEditor {
public:
    explicit LineEditor(ShownLine& line) : line_(line) {}

    // Whether a key was typed that the full line had no room for, and the line was not made shorter
    // since, which the user would do in sight of what it holds.
    bool RefusedCharacters() const { return refused_; }

    void Handle(EFI_INPUT_KEY key)
    {
        if (key.UnicodeChar == u'\t') {
            Complete();
            return;
        }
        completion_ = {};
        const size_t length = line_.Text().size();
        if (key.UnicodeChar == 0)
            HandleScanCode(key.ScanCode);
        else if (key.UnicodeChar == u'\b' && line_.Cursor() > 0)
            line_.Replace(line_.Cursor() - 1, 1, {});
        else if (key.UnicodeChar >= u' ')
            Type(key.UnicodeChar);
        refused_ &= line_.Text().size() >= length;
    }

private:
    static constexpr size_t kNoEntry = SIZE_MAX;

    void Type(char16_t character)
    {
        const bool overwrites = !gShell.InsertMode && line_.Cursor() < line_.Text().size();
        if (overwrites || !line_.IsFull())
            line_.Replace(line_.Cursor(), overwrites ? 1 : 0, {&character, 1});
        else
            refused_ = true;
    }

    void HandleScanCode(uint16_t scanCode)
    {
        const size_t cursor = line_.Cursor();
        switch (scanCode) {
        case SCAN_UP:
            return Recall((recalled_ == kNoEntry ? gShell.History.Size() : recalled_) - 1);
        case SCAN_DOWN:
            return Recall(recalled_ == kNoEntry ? 0 : recalled_ + 1);
        case SCAN_RIGHT:
            return line_.MoveTo(cursor + 1);
        case SCAN_LEFT:
            return line_.MoveTo(cursor > 0 ? cursor - 1 : 0);
        case SCAN_HOME:
            return line_.MoveTo(0);
        case SCAN_END:
            return line_.MoveTo(line_.Text().size());
        case SCAN_DELETE:
            return line_.Replace(cursor, 1, {});
        case SCAN_ESC:
            return ReplaceFrom(0, {});
        case SCAN_INSERT:
            gShell.InsertMode = !gShell.InsertMode;
            return;
        default:
            return;
        }
    }

    // Beyond either end of the history nothing happens.
    void Recall(size_t entry)
    {
        if (entry >= gShell.History.Size())
            return;
        recalled_ = entry;
        ReplaceFrom(0, gShell.History[entry]);
    }

    // The first TAB offers the first name that fits, and each further one the next.
    void Complete()
    {
        if (completion_.Names.IsEmpty()) {
            completion_ = CompleteFileName(line_.Text()).ValueOr({});
            offered_ = 0;
        }
        if (!completion_.Names.IsEmpty())
            ReplaceFrom(completion_.Start,
                        completion_.Names[offered_++ % completion_.Names.Size()]);
    }

    void ReplaceFrom(size_t index, WideView text)
    {
        line_.Replace(index, line_.Text().size(), text);
        refused_ = false;
    }

    ShownLine& line_;
    size_t recalled_ = kNoEntry;
    COMPLETION completion_ = {};
    size_t offered_ = 0;
    bool refused_ = false;
};

// The page keys are dealt with here, and any other key brings the live screen back.
Result<EFI_INPUT_KEY> ReadEditingKey()
{
    for (;;) {
        const EFI_INPUT_KEY key = TRY(WaitForKey());
        if (key == kPageUpKey) {
            gShell.Logger->ScrollUp();
        } else if (key == kPageDownKey) {
            gShell.Logger->ScrollDown();
        } else {
            gShell.Logger->StopScrolling();
            return key;
        }
    }
}

} // namespace

Result<size_t> ReadLineFromConsole(std::span<char16_t> buffer)
{
    const TEXT_SIZE size = TRY(CurrentTextSize(*gSystemTable->ConOut));
    ShownLine line(buffer, size.Columns, size.Rows);
    LineEditor editor(line);

    EFI_INPUT_KEY key = TRY(ReadEditingKey());
    while (key.UnicodeChar != u'\r' && key != kListHistoryKey) {
        editor.Handle(key);
        key = TRY(ReadEditingKey());
    }
    line.Finish();

    if (key == kListHistoryKey) {
        ShowHistoryList(size.Columns, size.Rows);
        buffer[0] = 0;
        return size_t{0};
    }
    // What was typed in vain is no part of the line, so the line is not given as typed. The user
    // recalls it from the history to shorten it.
    AddLineToHistory(line.Text());
    TRY(Require(!editor.RefusedCharacters(), EFI_BAD_BUFFER_SIZE));
    return line.Text().size();
}

} // namespace shell
