#include "standin/hii/dialogs.h"

#include "standin/hii/translator.h"

namespace standin::hii {
namespace {

constexpr size_t kLeastWidth = 30;
constexpr size_t kMostWidth = 70;
constexpr size_t kMostRows = 14;
constexpr size_t kPadding = 2; // between the frame and what it holds

// Draws an empty box in the middle of the screen, and gives its inside.
AREA DrawBox(Screen& screen, WideView title, size_t width, size_t height, Msg keys)
{
    title.remove_prefix(std::min(title.find_first_not_of(u' '), title.size()));
    width = std::clamp(std::max(width, title.size()), kLeastWidth, kMostWidth) + 2 * kPadding;
    height += 2;
    const AREA box = {(screen.Columns() - width) / 2, (screen.Rows() - height - 3) / 2, width,
                      height};

    for (size_t line = 0; line < height; line++) {
        const WideView parts = line == 0 ? u"┌─┐" : line + 1 < height ? u"│ │" : u"└─┘";
        screen.Fill(box.Line(line), STYLE::Panel, parts[2]);
        screen.Fill({box.Column, box.Row + line, 1}, STYLE::Panel, parts[0]);
        screen.Fill(box.Line(line).Inset(1), STYLE::Panel, parts[1]);
    }
    screen.PutCentered(box.Line(0).Inset(1), STYLE::PanelHeading, Concat(u" ", title, u" "));
    screen.PutKeys(OwnText(keys));
    return box.Inset(kPadding, 1);
}

// Esc comes back as an error.
Result<EFI_INPUT_KEY> ReadDialogKey(Screen& screen, std::optional<POINT> cursor = std::nullopt)
{
    const EFI_INPUT_KEY key = TRY(screen.ShowAndReadKey(cursor));
    if (key.ScanCode == SCAN_ESC)
        return EFI_ABORTED;
    return key;
}

bool IsEnter(EFI_INPUT_KEY key)
{
    return key.UnicodeChar == CHAR_CARRIAGE_RETURN;
}

struct LIST_BOX {
    WideView Title;
    std::span<CHOICE> Entries;
    Msg Keys;
    size_t Current = 0;
    size_t Top = 0;

    size_t Height() const { return std::min(Entries.size(), kMostRows); }

    void Draw(Screen& screen)
    {
        constexpr size_t kIndent = 2;
        size_t width = 0;
        for (const CHOICE& entry : Entries)
            width = std::max(width, kIndent + entry.Text.Length());
        const AREA inside = DrawBox(screen, Title, width, Height(), Keys);

        Top = std::clamp(Top, Current - std::min(Current, Height() - 1), Current);
        for (size_t line = 0; line < Height(); line++) {
            const bool current = Top + line == Current;
            const STYLE style = current ? STYLE::Highlight : STYLE::Panel;
            screen.Fill(inside.Line(line), style);
            screen.Fill({inside.Column, inside.Row + line, 1}, style, current ? kPointer : u' ');
            screen.Put({inside.Column + kIndent, inside.Row + line, inside.Width - kIndent}, style,
                       Entries[Top + line].Text);
        }
        const size_t edge = inside.Column + inside.Width;
        if (Top > 0)
            screen.Fill({edge, inside.Row, 1}, STYLE::PanelHeading, kMoreAbove);
        if (Top + Height() < Entries.size())
            screen.Fill({edge, inside.Row + Height() - 1, 1}, STYLE::PanelHeading, kMoreBelow);
    }

    void Move(EFI_INPUT_KEY key)
    {
        const size_t last = Entries.size() - 1;
        switch (key.ScanCode) {
        case SCAN_UP:
            Current = Current > 0 ? Current - 1 : last;
            break;
        case SCAN_DOWN:
            Current = Current < last ? Current + 1 : 0;
            break;
        case SCAN_PAGE_UP:
            Current -= std::min(Current, Height());
            break;
        case SCAN_PAGE_DOWN:
            Current = std::min(Current + Height(), last);
            break;
        case SCAN_HOME:
            Current = 0;
            break;
        case SCAN_END:
            Current = last;
            break;
        default:
            break;
        }
    }

    void CarryTo(size_t place)
    {
        std::swap(Entries[std::exchange(Current, place)], Entries[place]);
    }
};

struct LINE_EDITOR {
    TEXT_FIELD& Field;
    size_t Cursor = Field.Text.Length();
    size_t Left = 0;
    bool AllSelected = !Field.Refused || Field.Masked;

    POINT Draw(Screen& screen)
    {
        const size_t width = std::max(Field.MaxLength + 1, Field.Hint.Length());
        const AREA inside = DrawBox(screen, Field.Title, width, 4, Msg::TextKeys);
        const AREA line = inside.Line(1);
        Left = std::clamp(Left, Cursor - std::min(Cursor, line.Width - 1), Cursor);

        const WideView visible = Field.Text.View().substr(Left, line.Width);
        const STYLE style = AllSelected ? STYLE::Highlight : STYLE::Value;
        screen.Fill(line, STYLE::Value);
        if (Field.Masked)
            screen.Fill({line.Column, line.Row, visible.size()}, style, u'*');
        else
            screen.Put(line, style, visible);
        screen.Put(inside.Line(3), Field.Refused ? STYLE::Highlight : STYLE::Panel, Field.Hint);
        return {line.Column + Cursor - Left, line.Row};
    }

    void Edit(EFI_INPUT_KEY key)
    {
        WideString& text = Field.Text;
        const bool printable = key.UnicodeChar >= u' ';
        if (std::exchange(AllSelected, false) && (printable || key.ScanCode == SCAN_DELETE)) {
            text.Truncate(0);
            Cursor = 0;
        }

        if (printable && text.Length() < Field.MaxLength)
            text.Insert(Cursor++, WideView(&key.UnicodeChar, 1));
        else if (key.UnicodeChar == CHAR_BACKSPACE && Cursor > 0)
            text.Remove(--Cursor, 1);
        else if (key.ScanCode == SCAN_DELETE && Cursor < text.Length())
            text.Remove(Cursor, 1);
        else if (key.ScanCode == SCAN_LEFT && Cursor > 0)
            Cursor--;
        else if (key.ScanCode == SCAN_RIGHT && Cursor < text.Length())
            Cursor++;
        else if (key.ScanCode == SCAN_HOME)
            Cursor = 0;
        else if (key.ScanCode == SCAN_END)
            Cursor = text.Length();
    }
};

} // namespace

Result<uint64_t> AskChoice(Screen& screen, WideView title, std::span<CHOICE> choices,
                           uint64_t current)
{
    LIST_BOX box = {title, choices, Msg::ChoiceKeys};
    for (size_t index = 0; index < choices.size(); index++) {
        if (choices[index].Value == current)
            box.Current = index;
    }
    for (;;) {
        box.Draw(screen);
        const EFI_INPUT_KEY key = TRY(ReadDialogKey(screen));
        if (IsEnter(key))
            return choices[box.Current].Value;
        box.Move(key);
    }
}

EFI_STATUS AskOrder(Screen& screen, WideView title, std::span<CHOICE> entries)
{
    LIST_BOX box = {title, entries, Msg::OrderKeys};
    for (;;) {
        box.Draw(screen);
        const EFI_INPUT_KEY key = TRY(ReadDialogKey(screen));
        if (IsEnter(key))
            return EFI_SUCCESS;
        if (key.UnicodeChar == u'+' && box.Current > 0)
            box.CarryTo(box.Current - 1);
        else if (key.UnicodeChar == u'-' && box.Current + 1 < entries.size())
            box.CarryTo(box.Current + 1);
        else
            box.Move(key);
    }
}

EFI_STATUS AskText(Screen& screen, TEXT_FIELD& field)
{
    // With room for the longest text, editing neither fails nor leaves copies of a secret behind.
    TRY(Allocated(field.Title && field.Hint && field.Text.Reserve(field.MaxLength)));
    LINE_EDITOR editor = {field};
    for (;;) {
        const EFI_INPUT_KEY key = TRY(ReadDialogKey(screen, editor.Draw(screen)));
        if (IsEnter(key))
            return EFI_SUCCESS;
        editor.Edit(key);
    }
}

EFI_STATUS ShowMessage(Screen& screen, WideView title, WideView message)
{
    const size_t lines = std::min(CountLines(message, kMostWidth), kMostRows);
    const AREA inside = DrawBox(screen, title, message.size(), lines + 2, Msg::MessageKeys);
    screen.PutWrapped(inside.Inset(0, 1), STYLE::Panel, message);
    for (;;) {
        const EFI_INPUT_KEY key = TRY(ReadDialogKey(screen));
        if (IsEnter(key))
            return EFI_SUCCESS;
    }
}

} // namespace standin::hii
