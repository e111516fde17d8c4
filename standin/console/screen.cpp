#include "standin/console/screen.h"

#include <algorithm>

#include "base/dxe/tpl.h"
#include "base/format.h"
#include "standin/console/characters.h"

namespace standin::console {
namespace {

struct TEXT_MODE {
    int32_t Columns;
    int32_t Rows;
};

constexpr TEXT_MODE kModes[] = {{80, 25}, {80, 50}, {100, 31}};

constexpr size_t kLastAttribute = TextAttribute(EFI_WHITE, EFI_LIGHTGRAY);
constexpr int32_t kTabWidth = 8;

// The terminal's digit for each of UEFI's dark colours: red and blue have changed places.
constexpr NarrowView kColorDigits = "04261537";

// What a terminal without UTF-8 shows for the drawing characters that UEFI requires.
struct LOOKALIKE {
    WideView Characters;
    char Ascii;
};

constexpr LOOKALIKE kLookalikes[] = {
    {u"─═", '-'}, {u"│║", '|'}, {u"┌┐└┘├┤┬┴┼╒╓╔╕╖╗╘╙╚╛╜╝╞╟╠╡╢╣╤╥╦╧╨╩╪╫╬", '+'},
    {u"█", '#'},  {u"░", ':'},  {u"▲↑", '^'},
    {u"►→", '>'}, {u"▼↓", 'v'}, {u"◄←", '<'},
};

std::optional<char> AsciiFor(char16_t character)
{
    if (character < kDelete)
        return static_cast<char>(character);
    for (const LOOKALIKE& lookalike : kLookalikes) {
        if (lookalike.Characters.find(character) != WideView::npos)
            return lookalike.Ascii;
    }
    return std::nullopt;
}

// The characters of 16 bits that a terminal draws two cells wide: those that Unicode gives an East
// Asian width of Wide or Fullwidth, emoji among them. The console gives every character one cell.
struct CHARACTER_RANGE {
    char16_t First;
    char16_t Last;
};

constexpr CHARACTER_RANGE kWideOnTerminals[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F},
    {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x2E80, 0x2E99}, {0x2E9B, 0x2EF3}, {0x2F00, 0x2FD5}, {0x2FF0, 0x2FFB}, {0x3000, 0x3029},
    {0x302E, 0x303E}, {0x3041, 0x3096}, {0x309B, 0x30FF}, {0x3105, 0x312F}, {0x3131, 0x318E},
    {0x3190, 0x31E3}, {0x31F0, 0x321E}, {0x3220, 0x3247}, {0x3250, 0x4DBF}, {0x4E00, 0xA48C},
    {0xA490, 0xA4C6}, {0xA960, 0xA97C}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19},
    {0xFE30, 0xFE52}, {0xFE54, 0xFE66}, {0xFE68, 0xFE6B}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6},
};

static_assert(std::ranges::is_sorted(kWideOnTerminals, {}, &CHARACTER_RANGE::First));

bool IsWideOnTerminals(char16_t character)
{
    const auto* after =
        std::ranges::upper_bound(kWideOnTerminals, character, {}, &CHARACTER_RANGE::First);
    return after != std::begin(kWideOnTerminals) && character <= after[-1].Last;
}

bool IsControl(char16_t character)
{
    constexpr char16_t kLastC1Control = 0x9F;
    return character < ' ' || (character >= kDelete && character <= kLastC1Control);
}

} // namespace

// Keeps notifications from writing into the middle of a call's output.
class Screen::Transaction {
public:
    explicit Transaction(Screen& screen) : screen_(screen) {}

    EFI_STATUS Commit(EFI_STATUS status = EFI_SUCCESS)
    {
        if (screen_.mode_.CursorVisible)
            screen_.SyncCursor();
        screen_.Flush();
        return std::exchange(screen_.lineFailed_, false) ? EFI_DEVICE_ERROR : status;
    }

private:
    RaisedTpl tpl_{TPL_NOTIFY};
    Screen& screen_;
};

// A reader that is slow must not cost any output, so a time-out only means to try again.
void Screen::Flush()
{
    Bytes rest = BytesAt(pending_.data(), std::exchange(pendingSize_, 0));
    while (line_ && !rest.empty() && !lineFailed_) {
        size_t size = rest.size();
        const EFI_STATUS status = line_->Write(line_, &size, rest.data());
        lineFailed_ = IsError(status) && status != EFI_TIMEOUT;
        rest = rest.subspan(size);
    }
}

void Screen::Send(NarrowView bytes)
{
    if (bytes.size() > pending_.size() - pendingSize_)
        Flush();
    for (const char byte : bytes)
        pending_[pendingSize_++] = byte;
}

void Screen::SendControl(const char* format, const auto&... arguments)
{
    std::array<char, 16> text = {};
    Send("\x1b[");
    Send({text.data(), NarrowFormat(text, format, arguments...)});
}

void Screen::SendCharacter(char16_t character)
{
    const auto send = [this](auto... bytes) {
        Send({std::array{static_cast<char>(bytes)...}.data(), sizeof...(bytes)});
    };
    const auto continuation = [character](unsigned place) {
        return kUtf8Continuation | (character >> place * kUtf8PayloadBits & kUtf8PayloadMask);
    };

    if (character < kDelete || encoding_ == ENCODING::Ascii)
        send(*AsciiFor(character));
    else if (character < kSmallestUtf8Character[3])
        send(Utf8LeadBits(2) | character >> kUtf8PayloadBits, continuation(0));
    else
        send(Utf8LeadBits(3) | character >> 2 * kUtf8PayloadBits, continuation(1), continuation(0));
}

// Light grey on black stands for the colours that the user has chosen for the terminal.
void Screen::SyncAttribute()
{
    if (!line_ || std::exchange(sentAttribute_, mode_.Attribute) == mode_.Attribute)
        return;
    if (mode_.Attribute == kDefaultAttribute) {
        SendControl("0m");
        return;
    }
    const size_t foreground = ForegroundOf(mode_.Attribute);
    SendControl("0;%s3%c;4%cm", foreground >= EFI_DARKGRAY ? "1;" : "",
                kColorDigits[foreground % EFI_DARKGRAY],
                kColorDigits[BackgroundOf(mode_.Attribute)]);
}

// Relative movement keeps a command line in its place on a terminal of any height. Where the
// cursor follows the glyphs sent last, it stays after them, however wide they are.
void Screen::SyncCursor()
{
    const int32_t column = mode_.CursorColumn;
    const int32_t row = mode_.CursorRow;
    if (row == sentRow_ && column == sentColumn_)
        return;
    int32_t terminalColumn = sentColumn_ == kUnknown ? kUnknown : sentColumn_ + wideCells_;
    if (row != sentRow_ && rowsAgree_) {
        SendControl("%d;%dH", row + 1, column + 1);
        terminalColumn = column;
    } else if (row != sentRow_) {
        SendControl(row < sentRow_ ? "%dA" : "%dB",
                    std::max(row, sentRow_) - std::min(row, sentRow_));
    }

    if (column == terminalColumn - 1)
        Send("\b");
    else if (column != terminalColumn && column == 0)
        Send("\r");
    else if (column != terminalColumn)
        SendControl("%dG", column + 1);
    ForgetWideCells(column);
    sentRow_ = row;
}

// The terminal's cursor stands in `column` of the row, as ours does.
void Screen::ForgetWideCells(int32_t column)
{
    sentColumn_ = column;
    wideCells_ = 0;
    rowIsFull_ = false;
}

void Screen::ReturnCarriage()
{
    Send("\r");
    ForgetWideCells(mode_.CursorColumn = 0);
}

void Screen::FeedLine()
{
    if (sentRow_ != mode_.CursorRow)
        SyncCursor();
    if (mode_.CursorRow == kModes[mode_.Mode].Rows - 1) {
        SyncAttribute(); // which the new row is filled with
        rowsAgree_ = false;
    } else {
        sentRow_ = ++mode_.CursorRow;
    }
    Send("\n");

    // Some hosts add a carriage return.
    if (sentColumn_ != 0)
        ForgetWideCells(kUnknown);
}

// The line is broken here and not by the terminal, which may be wider.
//
// A glyph that the terminal draws two cells wide takes a cell more there than here, so the rest of
// its row stands a cell further right. What would then pass the terminal's last column is not
// drawn: the terminal would break the row there and scroll the screen.
void Screen::PutGlyph(char16_t character)
{
    const int32_t cells = encoding_ == ENCODING::Utf8 && IsWideOnTerminals(character) ? 2 : 1;
    SyncCursor();
    rowIsFull_ = rowIsFull_ || mode_.CursorColumn + wideCells_ + cells > kModes[mode_.Mode].Columns;
    if (!rowIsFull_) {
        SyncAttribute();
        SendCharacter(character);
        wideCells_ += cells - 1;
    } else {
        wideCells_--; // the terminal's cursor stays
    }
    sentColumn_ = ++mode_.CursorColumn;
    if (mode_.CursorColumn == kModes[mode_.Mode].Columns) {
        ReturnCarriage();
        FeedLine();
    }
}

bool Screen::CanShow(char16_t character) const
{
    if (IsControl(character))
        return WideView(u"\b\t\n\r").find(character) != WideView::npos;
    return encoding_ == ENCODING::Utf8 ? IsUcs2(character) : AsciiFor(character).has_value();
}

void Screen::Output(char16_t character)
{
    switch (character) {
    case '\b':
        mode_.CursorColumn = std::max(mode_.CursorColumn - 1, 0);
        break;
    case '\t':
        do
            PutGlyph(' ');
        while (mode_.CursorColumn % kTabWidth != 0);
        break;
    case '\n':
        FeedLine();
        break;
    case '\r':
        ReturnCarriage();
        break;
    default:
        PutGlyph(character);
    }
}

EFI_STATUS Screen::OutputString(const char16_t* text)
{
    Transaction transaction(*this);
    EFI_STATUS status = EFI_SUCCESS;
    for (const char16_t character : ViewOf(text)) {
        const bool known = CanShow(character);
        Output(known ? character : u'?');
        status = known ? status : EFI_WARN_UNKNOWN_GLYPH;
    }
    return transaction.Commit(status);
}

EFI_STATUS Screen::TestString(const char16_t* text)
{
    return Require(std::ranges::all_of(ViewOf(text), [this](char16_t c) { return CanShow(c); }),
                   EFI_UNSUPPORTED);
}

EFI_STATUS Screen::Reset(bool)
{
    mode_.Attribute = kDefaultAttribute;
    return SetMode(0);
}

EFI_STATUS Screen::QueryMode(size_t mode, size_t* columns, size_t* rows)
{
    static_assert(std::size(kModes) == kModeCount);
    if (mode >= kModeCount)
        return EFI_UNSUPPORTED;
    if (!columns || !rows)
        return EFI_INVALID_PARAMETER;
    *columns = kModes[mode].Columns;
    *rows = kModes[mode].Rows;
    return EFI_SUCCESS;
}

EFI_STATUS Screen::SetMode(size_t mode)
{
    if (mode >= kModeCount)
        return EFI_UNSUPPORTED;
    const RaisedTpl tpl(TPL_NOTIFY);
    mode_.Mode = static_cast<int32_t>(mode);
    return ClearScreen();
}

EFI_STATUS Screen::SetAttribute(size_t attribute)
{
    if (attribute > kLastAttribute)
        return EFI_UNSUPPORTED;
    mode_.Attribute = static_cast<int32_t>(attribute);
    return EFI_SUCCESS;
}

EFI_STATUS Screen::ClearScreen()
{
    Transaction transaction(*this);
    SyncAttribute();
    SendControl("2J");
    SendControl("H");
    ForgetWideCells(mode_.CursorColumn = 0);
    sentRow_ = mode_.CursorRow = 0;
    rowsAgree_ = true;
    return transaction.Commit();
}

EFI_STATUS Screen::SetCursorPosition(size_t column, size_t row)
{
    if (std::cmp_greater_equal(column, kModes[mode_.Mode].Columns) ||
        std::cmp_greater_equal(row, kModes[mode_.Mode].Rows))
        return EFI_UNSUPPORTED;
    Transaction transaction(*this);
    mode_.CursorColumn = static_cast<int32_t>(column);
    mode_.CursorRow = static_cast<int32_t>(row);
    return transaction.Commit();
}

EFI_STATUS Screen::EnableCursor(bool visible)
{
    Transaction transaction(*this);
    if (std::exchange(mode_.CursorVisible, visible) != visible)
        SendControl(visible ? "?25h" : "?25l");
    return transaction.Commit();
}

void Screen::Settle()
{
    Transaction transaction(*this);
    SyncAttribute();
    SyncCursor();
    transaction.Commit();
}

void Screen::Attach(EFI_SERIAL_IO_PROTOCOL* line, ENCODING encoding)
{
    const RaisedTpl tpl(TPL_NOTIFY);
    line_ = line;
    encoding_ = encoding;
}

} // namespace standin::console
