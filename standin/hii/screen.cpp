#include "standin/hii/screen.h"

#include "base/dxe/console.h"
#include "uefi/hii_package.h"

namespace standin::hii {
namespace {

constexpr size_t kLeastColumns = 80;
constexpr size_t kLeastRows = 25;

// Writing the screen's very last cell would scroll it, and the one before that ends a picture.
constexpr size_t kCornerCells = 2;

} // namespace

EFI_STATUS Screen::BeginPicture()
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    size_t columns = 0;
    size_t rows = 0;
    TRY(console->QueryMode(console, console->Mode->Mode, &columns, &rows));
    TRY(Require(columns >= kLeastColumns && rows >= kLeastRows, EFI_UNSUPPORTED));
    if (columns != columns_ || rows != rows_) {
        columns_ = rows_ = 0;
        TRY(Allocated(wanted_.Resize(columns * rows) && shown_.Resize(columns * rows) &&
                      run_.Resize(columns + 1)));
        columns_ = columns;
        rows_ = rows;
        Invalidate();
    }
    Fill({0, 0, columns_, rows_}, STYLE::Normal);
    return EFI_SUCCESS;
}

void Screen::Fill(AREA area, STYLE style, char16_t character)
{
    const size_t end = std::min(area.Column + area.Width, columns_);
    for (size_t row = area.Row; row < std::min(area.Row + area.Height, rows_); row++) {
        for (size_t column = area.Column; column < end; column++)
            wanted_[row * columns_ + column] = {character, style};
    }
}

void Screen::Put(AREA line, STYLE style, WideView text)
{
    // A file's name or an option's description must not be able to move the cursor.
    auto isControl = [](char16_t c) {
        return c < u' ' || (c >= u'\x7F' && c < u'\xA0') || c >= NARROW_CHAR;
    };
    size_t column = line.Column;
    for (const char16_t character : text.substr(0, line.Width))
        Fill({column++, line.Row, 1}, style, isControl(character) ? u' ' : character);
}

void Screen::PutCentered(AREA line, STYLE style, WideView text)
{
    Put(line.Inset((line.Width - std::min(text.size(), line.Width)) / 2), style, text);
}

void Screen::PutRight(AREA line, STYLE style, WideView text)
{
    const size_t width = std::min(text.size(), line.Width);
    Put({line.Column + line.Width - width, line.Row, width}, style, text);
}

void Screen::PutWrapped(AREA area, STYLE style, WideView text)
{
    for (size_t line = 0; line < area.Height && !text.empty(); line++)
        Put(area.Line(line), style, TakeLine(text, area.Width));
}

void Screen::PutKeys(WideView keys)
{
    constexpr size_t kGap = 3;
    AREA place = {0, rows_ - 1, columns_};
    Fill(place, STYLE::Normal);
    place.Column = kGap;
    while (!keys.empty()) {
        WideView meaning = TakeField(keys, u';');
        const WideView key = TakeField(meaning, u'=');
        Put(place, STYLE::Key, key);
        place.Column += key.size() + 1;
        Put(place, STYLE::Normal, meaning);
        place.Column += meaning.size() + kGap;
    }
}

// Sends the row from its first changed cell to its last, a run of one style at a time.
void Screen::SendRow(size_t row)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    const std::span<CELL> wanted = wanted_.Span().subspan(row * columns_, columns_);
    const std::span<CELL> shown = shown_.Span().subspan(row * columns_, columns_);
    size_t column = 0;
    size_t end = row + 1 < rows_ ? columns_ : columns_ - kCornerCells;
    while (!stale_ && column < end && wanted[column] == shown[column])
        column++;
    while (!stale_ && column < end && wanted[end - 1] == shown[end - 1])
        end--;
    if (column == end)
        return;

    console->EnableCursor(console, false);
    console->SetCursorPosition(console, column, row);
    while (column < end) {
        const STYLE style = wanted[column].Style;
        size_t length = 0;
        for (; column < end && wanted[column].Style == style; column++) {
            run_[length++] = wanted[column].Character;
            shown[column] = wanted[column];
        }
        run_[length] = 0;
        console->SetAttribute(console, static_cast<size_t>(style));
        console->OutputString(console, run_.Data());
    }
}

Result<EFI_INPUT_KEY> Screen::ShowAndReadKey(std::optional<POINT> cursor)
{
    for (size_t row = 0; row < rows_; row++)
        SendRow(row);
    stale_ = false;

    // A hidden cursor rests in the corner, which tells a program at the other end of the line that
    // the picture is complete. A terminal only moves it there for the sake of a character.
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    const POINT place = cursor.value_or(POINT{columns_ - kCornerCells, rows_ - 1});
    console->SetAttribute(console, static_cast<size_t>(STYLE::Normal));
    console->SetCursorPosition(console, place.Column, place.Row);
    console->EnableCursor(console, cursor.has_value());
    if (!cursor)
        console->OutputString(console, u" ");
    return WaitForKey();
}

WideView TakeLine(WideView& text, size_t width)
{
    WideView line = text.substr(0, text.substr(0, width + 1).find_first_of(u"\r\n"));
    if (line.size() <= width) {
        text.remove_prefix(line.size());
        text.remove_prefix(text.starts_with(u"\r\n") ? 2 : std::min<size_t>(text.size(), 1));
        return line;
    }
    // A word that would leave most of the line empty, such as a device path, is cut instead.
    const size_t blank = line.rfind(u' ', width);
    line = line.substr(0, blank != WideView::npos && blank > width / 2 ? blank : width);
    text.remove_prefix(std::min(text.find_first_not_of(u' ', line.size()), text.size()));
    return line;
}

size_t CountLines(WideView text, size_t width)
{
    size_t lines = 0;
    for (; !text.empty(); lines++)
        TakeLine(text, width);
    return lines;
}

} // namespace standin::hii
