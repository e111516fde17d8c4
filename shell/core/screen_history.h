// A copy of the last few screens of console output, and the window on it that the user sees.
#pragma once

#include "base/pool.h"
#include "base/result.h"
#include "base/text.h"
#include "uefi/protocol/simple_text_output.h"

namespace shell {

class ScreenHistory {
public:
    // Starts afresh, with the console's present size, colour and cursor.
    EFI_STATUS Resize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, size_t screenCount);

    size_t Columns() const { return columns_; }
    size_t Rows() const { return rows_; }

    // These follow what was done to the console.
    void Append(WideView text);
    void SetAttribute(size_t attribute) { attribute_ = static_cast<uint8_t>(attribute); }
    void SetCursor(size_t column, size_t screenRow);
    void ShowCursor(bool visible) { cursorVisible_ = visible; }
    void ClearLiveScreen();

    // Shows the screen that begins `rows` above the live one, or the oldest there is.
    EFI_STATUS ScrollTo(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, size_t rows);
    size_t RowsScrolledBack() const { return rowsScrolledBack_; }

private:
    struct CELL {
        char16_t Character; // NUL where nothing was written
        uint8_t Attribute;
    };

    size_t RowCount() const { return cells_.Size() / columns_; }
    std::span<CELL> Row(size_t row) const;
    void BlankRow(size_t row);
    void FeedLine();
    EFI_STATUS RedrawFromHistory(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console) const;
    static EFI_STATUS DrawRow(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, std::span<const CELL> cells,
                              size_t screenRow);

    PoolArray<CELL> cells_; // a ring of rows, so that dropping the oldest moves nothing
    size_t oldestRow_ = 0;  // its place in the ring; every other row is counted from it
    size_t columns_ = 0;
    size_t rows_ = 0;
    size_t liveStartRow_ = 0;
    size_t rowsScrolledBack_ = 0;
    size_t cursorColumn_ = 0;
    size_t cursorRow_ = 0;
    uint8_t attribute_ = 0;
    bool cursorVisible_ = false;
};

} // namespace shell
