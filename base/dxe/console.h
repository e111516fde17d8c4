// Printing on a text console, waiting for a key, and the pop-up box.
#pragma once

#include "base/dxe/tables.h"
#include "base/format.h"

// Prints at most the image's ConsolePrintMaxChars and gives their number; 0 without memory or when
// the output fails. A null `console` prints nothing.
size_t ConsolePrintV(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console, AnyText format,
                     FormatArguments arguments);

size_t ConsolePrint(AnyText format, const auto&... arguments)
{
    return ConsolePrintV(gSystemTable->ConOut, format, PackArguments(arguments...));
}

// Waits for the next key of the console.
Result<EFI_INPUT_KEY> WaitForKey();

struct TEXT_SIZE {
    size_t Columns = 0;
    size_t Rows = 0;

    bool operator==(const TEXT_SIZE&) const = default;
};

// The size of one of a console's text modes, or why QueryMode refused it. Without a console, these
// ask the system table's.
Result<TEXT_SIZE> SizeOfTextMode(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, size_t mode);

inline Result<TEXT_SIZE> SizeOfTextMode(size_t mode)
{
    return SizeOfTextMode(*gSystemTable->ConOut, mode);
}

inline Result<TEXT_SIZE> CurrentTextSize(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console)
{
    return SizeOfTextMode(console, console.Mode->Mode);
}

size_t TextModeCount();

// The first mode of that size.
std::optional<size_t> FindTextMode(TEXT_SIZE size);

struct TEXT_EXTENT {
    size_t Columns;
    size_t Characters;
};

// How much of `text` fits in `maxColumns`, where WIDE_CHAR makes characters take two columns.
TEXT_EXTENT DisplayWidthOfText(WideView text, size_t maxColumns = SIZE_MAX);

constexpr size_t kPopupAttribute = TextAttribute(EFI_LIGHTGRAY, EFI_BLUE);

// Draws a frame around the lines in the middle of the screen, cutting what does not fit, and leaves
// the cursor and the attribute as they were.
void DrawPopupBox(size_t attribute, std::initializer_list<WideView> lines);

// The same, followed by WaitForKey.
Result<EFI_INPUT_KEY> PopupAndWait(size_t attribute, std::initializer_list<WideView> lines);

// Shows the popup again after each key until the user presses Enter. An error of the console ends
// it too, and is given back.
EFI_STATUS PopupUntilEnter(size_t attribute, std::initializer_list<WideView> lines);
