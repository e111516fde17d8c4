// The text console as a picture that is composed in memory. Only what has changed is sent, and
// nothing is erased first, so it does not flicker.
#pragma once

#include "base/array.h"
#include "base/text.h"
#include "uefi/protocol/simple_text_input.h"
#include "uefi/protocol/simple_text_output.h"

namespace standin::hii {

enum class STYLE : uint8_t {
    Normal = TextAttribute(EFI_LIGHTGRAY, EFI_BLACK),
    Faint = TextAttribute(EFI_DARKGRAY, EFI_BLACK),
    Value = TextAttribute(EFI_WHITE, EFI_BLACK),
    Heading = TextAttribute(EFI_YELLOW, EFI_BLACK),
    Note = TextAttribute(EFI_CYAN, EFI_BLACK),
    Key = TextAttribute(EFI_LIGHTCYAN, EFI_BLACK),
    Panel = TextAttribute(EFI_WHITE, EFI_BLUE),
    PanelHeading = TextAttribute(EFI_YELLOW, EFI_BLUE),
    Highlight = TextAttribute(EFI_BLACK, EFI_LIGHTGRAY),
};

// All among the glyphs that UEFI requires of a console.
constexpr char16_t kPointer = u'►';
constexpr char16_t kMoreAbove = u'▲';
constexpr char16_t kMoreBelow = u'▼';
constexpr char16_t kRule = u'─';

struct POINT {
    size_t Column;
    size_t Row;
};

struct AREA {
    size_t Column;
    size_t Row;
    size_t Width;
    size_t Height = 1;

    AREA Line(size_t index) const { return {Column, Row + index, Width}; }
    AREA Inset(size_t columns, size_t rows = 0) const
    {
        return {Column + columns, Row + rows, Width - 2 * columns, Height - 2 * rows};
    }
};

class Screen {
public:
    // Begins a blank picture of the size that the console has now, which is at least 80 by 25.
    EFI_STATUS BeginPicture();

    size_t Columns() const { return columns_; }
    size_t Rows() const { return rows_; }

    void Fill(AREA area, STYLE style, char16_t character = u' ');

    // The text is cut to the area's width.
    void Put(AREA line, STYLE style, WideView text);
    void PutCentered(AREA line, STYLE style, WideView text);
    void PutRight(AREA line, STYLE style, WideView text);
    void PutWrapped(AREA area, STYLE style, WideView text);

    // Fills the last row from a text such as "Enter=Select;Esc=Back".
    void PutKeys(WideView keys);

    // Shows the picture and waits. The cursor is hidden unless it is given a place.
    Result<EFI_INPUT_KEY> ShowAndReadKey(std::optional<POINT> cursor = std::nullopt);

    // For when somebody else may have written to the console.
    void Invalidate() { stale_ = true; }

private:
    struct CELL {
        char16_t Character;
        STYLE Style;

        bool operator==(const CELL&) const = default;
    };

    void SendRow(size_t row);

    size_t columns_ = 0;
    size_t rows_ = 0;
    bool stale_ = true;
    Array<CELL> wanted_;
    Array<CELL> shown_;
    Array<char16_t> run_;
};

// Takes as many words as fit, or those before a line break, off the front of `text`.
WideView TakeLine(WideView& text, size_t width);
size_t CountLines(WideView text, size_t width);

} // namespace standin::hii
