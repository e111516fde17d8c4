// Printing to the command's standard output, in colour.
//
//   %H  bright white    %E  yellow    %B  light blue    %V  light green    %N  as it was
//
// The escapes act in the format and in its arguments alike, and "^%" shows a plain '%'. What shows
// data, which may hold anything, therefore uses PrintData or WriteToStandardOutput.
#pragma once

#include "base/format.h"
#include "base/hii/strings.h"

namespace shell {

// One print is cut to this many characters, its NUL included.
constexpr size_t kPrintBufferChars = 8000;

struct PRINT_STYLE {
    int32_t Column = -1; // -1 in either prints at the cursor
    int32_t Row = -1;
    bool LiteralArguments = false;
    const char* Language = nullptr; // of a string that is named by reference
};

// The text as it is: no format, no escapes, no limit.
EFI_STATUS WriteToStandardOutput(WideView text);

EFI_STATUS PrintWithColourEscapes(const PRINT_STYLE& style, AnyText format,
                                  FormatArguments arguments);

// EFI_DEVICE_ERROR when the string is missing.
EFI_STATUS PrintWithColourEscapes(const PRINT_STYLE& style, STRING_REF format,
                                  FormatArguments arguments);

// The format is a text or a string of a table: Print(Msg::FileNotFound, u"cp", name).
EFI_STATUS Print(const auto& format, const auto&... arguments)
{
    return PrintWithColourEscapes({}, format, PackArguments(arguments...));
}

// Only the format's own escapes act; the arguments appear as they are.
EFI_STATUS PrintData(const auto& format, const auto&... arguments)
{
    return PrintWithColourEscapes({.LiteralArguments = true}, format, PackArguments(arguments...));
}

EFI_STATUS PrintAtPosition(int32_t column, int32_t row, const auto& format,
                           const auto&... arguments)
{
    return PrintWithColourEscapes({column, row}, format, PackArguments(arguments...));
}

// `sections` is a list such as "NAME,SYNOPSIS", or null for all. EFI_NOT_FOUND for an empty text.
EFI_STATUS PrintCommandHelp(const char16_t* command, const char16_t* sections, bool withNameColumn);

} // namespace shell
