#include "shell/core/screen_history.h"

#include "base/dxe/console.h"
#include "base/pool_string.h"

namespace shell {

EFI_STATUS ScreenHistory::Resize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, size_t screenCount)
{
    const SIMPLE_TEXT_OUTPUT_MODE& mode = *console.Mode;
    ScreenHistory fresh;
    const TEXT_SIZE size = TRY(CurrentTextSize(console));
    fresh.columns_ = size.Columns;
    fresh.rows_ = size.Rows;
    TRY(Require(fresh.columns_ > 0 && fresh.rows_ > 0, EFI_DEVICE_ERROR));
    fresh.cells_ =
        TRY(Allocated(PoolArray<CELL>::Allocate(fresh.columns_ * fresh.rows_ * screenCount)));
    fresh.SetAttribute(mode.Attribute);
    fresh.SetCursor(mode.CursorColumn, mode.CursorRow);
    fresh.ShowCursor(mode.CursorVisible);
    *this = std::move(fresh);
    return EFI_SUCCESS;
}

void ScreenHistory::Append(WideView text)
{
    for (const char16_t character : text) {
        if (character == u'\n') {
            FeedLine();
        } else if (character == u'\r') {
            cursorColumn_ = 0;
        } else if (character == u'\b') {
            cursorColumn_ -= cursorColumn_ > 0 ? 1 : 0;
        } else {
            Row(cursorRow_)[cursorColumn_] = {character, attribute_};
            cursorColumn_ = (cursorColumn_ + 1) % columns_;
            if (cursorColumn_ == 0)
                FeedLine();
        }
    }
}

void ScreenHistory::SetCursor(size_t column, size_t screenRow)
{
    // The real console's mode can be changed behind the logger's back.
    cursorColumn_ = std::min(column, columns_ - 1);
    cursorRow_ = liveStartRow_ + std::min(screenRow, rows_ - 1);
}

void ScreenHistory::ClearLiveScreen()
{
    for (size_t row = liveStartRow_; row < RowCount(); row++)
        BlankRow(row);
    SetCursor(0, 0);
}

EFI_STATUS ScreenHistory::ScrollTo(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, size_t rows)
{
    rows = std::min(rows, liveStartRow_);
    if (rows == rowsScrolledBack_)
        return EFI_SUCCESS;
    rowsScrolledBack_ = rows;
    TRY(console.ClearScreen(&console));
    return RedrawFromHistory(console);
}

std::span<ScreenHistory::CELL> ScreenHistory::Row(size_t row) const
{
    return cells_.Span().subspan((oldestRow_ + row) % RowCount() * columns_, columns_);
}

void ScreenHistory::BlankRow(size_t row)
{
    const std::span<CELL> cells = Row(row);
    std::fill(cells.begin(), cells.end(), CELL{u' ', attribute_});
}

void ScreenHistory::FeedLine()
{
    if (cursorRow_ == RowCount() - 1) {
        oldestRow_ = (oldestRow_ + 1) % RowCount();
        BlankRow(cursorRow_);
        return;
    }
    cursorRow_++;
    if (cursorRow_ == liveStartRow_ + rows_)
        liveStartRow_++;
}

EFI_STATUS ScreenHistory::RedrawFromHistory(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console) const
{
    console.EnableCursor(&console, false);
    EFI_STATUS status = EFI_SUCCESS;
    for (size_t row = 0; row < rows_ && !IsError(status); row++) {
        // Writing the very last cell would scroll the console.
        const size_t width = row + 1 < rows_ ? columns_ : columns_ - 1;
        status = DrawRow(console, Row(liveStartRow_ - rowsScrolledBack_ + row).first(width), row);
    }
    console.SetAttribute(&console, attribute_);
    if (rowsScrolledBack_ == 0) {
        console.SetCursorPosition(&console, cursorColumn_, cursorRow_ - liveStartRow_);
        console.EnableCursor(&console, cursorVisible_);
    }
    return status;
}

EFI_STATUS ScreenHistory::DrawRow(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console,
                                  std::span<const CELL> cells, size_t screenRow)
{
    WideString run;
    for (size_t start = 0; start < cells.size(); start += std::max<size_t>(run.Length(), 1)) {
        run.Truncate(0);
        for (const CELL& cell : cells.subspan(start)) {
            if (cell.Character == 0 || cell.Attribute != cells[start].Attribute)
                break;
            run.Append(cell.Character);
        }
        TRY(Allocated(static_cast<bool>(run)));
        if (run.IsEmpty())
            continue;
        TRY(console.SetAttribute(&console, cells[start].Attribute));
        TRY(console.SetCursorPosition(&console, start, screenRow));
        TRY(console.OutputString(&console, run.CStr()));
    }
    return EFI_SUCCESS;
}

} // namespace shell
