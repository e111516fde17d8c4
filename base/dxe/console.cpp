#include "base/dxe/console.h"

#include "base/dxe/event.h"
#include "base/image.h"
#include "uefi/hii_package.h"

namespace {

struct FRAME_ROW {
    char16_t Left, Middle, Right;
};

constexpr FRAME_ROW kTopRow = {u'┌', u'─', u'┐'};
constexpr FRAME_ROW kInnerRow = {u'│', u' ', u'│'};
constexpr FRAME_ROW kBottomRow = {u'└', u'─', u'┘'};

constexpr size_t kFrameColumns = 2;
constexpr size_t kFrameRows = 3; // the two borders and the screen's last row
constexpr WideView kEllipsis = u"...";

struct BOX {
    size_t Left;
    size_t Width; // inside the frame

    void PrintAt(size_t column, size_t row, const WideString& text) const
    {
        EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
        console->SetCursorPosition(console, Left + column, row);
        console->OutputString(console, text.CStr());
    }

    void DrawRow(size_t row, FRAME_ROW frame) const
    {
        PrintAt(0, row,
                WideString().Append(frame.Left).Append(frame.Middle, Width).Append(frame.Right));
    }

    void DrawLine(size_t row, WideView line) const
    {
        DrawRow(row, kInnerRow);
        const TEXT_EXTENT fitting = DisplayWidthOfText(line, Width);
        if (fitting.Characters == line.size())
            return PrintAt(1 + (Width - fitting.Columns) / 2, row, WideString(line));
        const size_t kept = fitting.Characters - std::min(fitting.Characters, kEllipsis.size());
        PrintAt(1, row, Concat(line.substr(0, kept), kEllipsis));
    }
};

} // namespace

size_t ConsolePrintV(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console, AnyText format,
                     FormatArguments arguments)
{
    const auto buffer = PoolArray<char16_t>::AllocateUncleared(gThisImage.ConsolePrintMaxChars + 1);
    const size_t length = WideFormatV(buffer.Span(), format, arguments);
    if (console && length > 0 && IsError(console->OutputString(console, buffer.Data())))
        return 0;
    return length;
}

Result<EFI_INPUT_KEY> WaitForKey()
{
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = gSystemTable->ConIn;
    EFI_INPUT_KEY key = {};
    EFI_STATUS status = EFI_SUCCESS;
    // Above TPL_APPLICATION the wait is refused, and the loop polls instead.
    while ((status = input->ReadKeyStroke(input, &key)) == EFI_NOT_READY)
        (void)WaitForAny({input->WaitForKey});
    TRY(status);
    return key;
}

TEXT_EXTENT DisplayWidthOfText(WideView text, size_t maxColumns)
{
    TEXT_EXTENT extent = {};
    size_t width = 1;
    for (const char16_t character : text) {
        if (character == NARROW_CHAR || character == WIDE_CHAR)
            width = character == WIDE_CHAR ? 2 : 1;
        else if (width <= maxColumns - extent.Columns)
            extent.Columns += width;
        else
            break;
        extent.Characters++;
    }
    return extent;
}

Result<TEXT_SIZE> SizeOfTextMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, size_t mode)
{
    TEXT_SIZE size;
    TRY(console.QueryMode(&console, mode, &size.Columns, &size.Rows));
    return size;
}

size_t TextModeCount()
{
    return std::max(gSystemTable->ConOut->Mode->MaxMode, 0);
}

std::optional<size_t> FindTextMode(TEXT_SIZE size)
{
    for (size_t mode = 0; mode < TextModeCount(); mode++) {
        if (const Result<TEXT_SIZE> offered = SizeOfTextMode(mode); offered && *offered == size)
            return mode;
    }
    return std::nullopt;
}

void DrawPopupBox(size_t attribute, std::initializer_list<WideView> lines)
{
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = gSystemTable->ConOut;
    const SIMPLE_TEXT_OUTPUT_MODE saved = *console->Mode;
    const Result<TEXT_SIZE> size = CurrentTextSize(*console);
    if (!size || size->Columns < kFrameColumns || size->Rows < kFrameRows)
        return;
    const size_t columns = size->Columns;
    const size_t rows = size->Rows;

    size_t width = 0;
    for (const WideView line : lines)
        width = std::max(width, DisplayWidthOfText(line).Columns);
    width = std::min(width, columns - kFrameColumns);
    const auto shown = std::span(lines).first(std::min(lines.size(), rows - kFrameRows));
    const BOX box = {.Left = (columns - kFrameColumns - width) / 2, .Width = width};
    size_t row = (rows - kFrameRows - shown.size()) / 2;

    console->EnableCursor(console, false);
    console->SetAttribute(console, attribute);
    box.DrawRow(row++, kTopRow);
    for (const WideView line : shown)
        box.DrawLine(row++, line);
    box.DrawRow(row, kBottomRow);

    console->EnableCursor(console, saved.CursorVisible);
    console->SetCursorPosition(console, saved.CursorColumn, saved.CursorRow);
    console->SetAttribute(console, saved.Attribute);
}

Result<EFI_INPUT_KEY> PopupAndWait(size_t attribute, std::initializer_list<WideView> lines)
{
    DrawPopupBox(attribute, lines);
    return WaitForKey();
}

EFI_STATUS PopupUntilEnter(size_t attribute, std::initializer_list<WideView> lines)
{
    for (;;) {
        const EFI_INPUT_KEY key = TRY(PopupAndWait(attribute, lines));
        if (key.UnicodeChar == CHAR_CARRIAGE_RETURN)
            return EFI_SUCCESS;
    }
}
