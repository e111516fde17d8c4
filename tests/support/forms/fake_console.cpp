/*
 * Stands in for the firmware's text input and output. The protocol members forward to methods that
 * take keys from a callback and put characters into a grid of rows. The cursor is kept in mode_,
 * which the output protocol also exposes, so writing, moving and clearing share one position. Row
 * and Text read the grid back.
 */
#include "tests/support/forms/fake_console.h"

#include <filesystem>

#include "base/record.h"
#include "base/text.h"

FakeConsole::FakeConsole(std::function<std::optional<EFI_INPUT_KEY>()> nextKey)
    : nextKey_(std::move(nextKey)),
      input_{.Reset = Unsupported,
             .ReadKeyStroke = Forward<&FakeConsole::input_, &FakeConsole::Read>},
      output_{
          .Reset = Unsupported,
          .OutputString = Forward<&FakeConsole::output_, &FakeConsole::Write>,
          .TestString = Unsupported,
          .QueryMode = Forward<&FakeConsole::output_, &FakeConsole::QueryMode>,
          .SetMode = Unsupported,
          .SetAttribute = Forward<&FakeConsole::output_, &FakeConsole::SetAttribute>,
          .ClearScreen = Forward<&FakeConsole::output_, &FakeConsole::Clear>,
          .SetCursorPosition = Forward<&FakeConsole::output_, &FakeConsole::MoveCursor>,
          .EnableCursor = Forward<&FakeConsole::output_, &FakeConsole::EnableCursor>,
          .Mode = &mode_,
      }
{
    // rows_ is empty until this fills it, and Write indexes it without a check.
    Clear();
}

std::string FakeConsole::Row(size_t row) const
{
    const std::u16string& characters = rows_[row];
    // In a blank row nothing is found, and npos + 1 wraps to 0, which gives an empty string.
    return std::filesystem::path(characters.substr(0, characters.find_last_not_of(u' ') + 1))
        .string();
}

std::string FakeConsole::Text() const
{
    std::string text;
    for (size_t row = 0; row < kRows; row++)
        text += Row(row) + "\n";
    return text;
}

EFI_STATUS FakeConsole::Read(EFI_INPUT_KEY* key)
{
    *key = TRY(Require(nextKey_(), EFI_DEVICE_ERROR));
    return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::Write(const char16_t* text)
{
    for (const char16_t character : WideView(text)) {
        written_++;
        if (character >= u' ')
            rows_[mode_.CursorRow][mode_.CursorColumn++] = character;
        // The cursor wraps as soon as the last column is filled: the 80th character sets the
        // column back to 0 and moves down a row, so the column stays within 0 to 79.
        const bool wraps = mode_.CursorColumn == kColumns;
        if (wraps || character == u'\r')
            mode_.CursorColumn = 0;
        // On the last row, 24, the increment gives 25: the top row is dropped, a blank one is
        // added below and the cursor returns to 24.
        if ((wraps || character == u'\n') && ++mode_.CursorRow == kRows) {
            rows_.erase(rows_.begin());
            rows_.emplace_back(kColumns, u' ');
            mode_.CursorRow--;
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::QueryMode(size_t, size_t* columns, size_t* rows)
{
    *columns = kColumns;
    *rows = kRows;
    return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::SetAttribute(size_t attribute)
{
    mode_.Attribute = static_cast<int32_t>(attribute);
    return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::Clear()
{
    rows_.assign(kRows, std::u16string(kColumns, u' '));
    return MoveCursor(0, 0);
}

EFI_STATUS FakeConsole::MoveCursor(size_t column, size_t row)
{
    // Checked before either field changes, so a refused move leaves the cursor alone.
    TRY(Require(column < kColumns && row < kRows, EFI_UNSUPPORTED));
    mode_.CursorColumn = static_cast<int32_t>(column);
    mode_.CursorRow = static_cast<int32_t>(row);
    return EFI_SUCCESS;
}

EFI_STATUS FakeConsole::EnableCursor(bool visible)
{
    mode_.CursorVisible = visible;
    return EFI_SUCCESS;
}
