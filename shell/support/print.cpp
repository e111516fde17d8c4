#include "shell/support/print.h"

#include "shell/support/shell_file.h"
#include "shell/support/shell_library.h"

namespace shell {
namespace {

constexpr char16_t kNormalEscape = u'N';

struct COLOUR_ESCAPE {
    char16_t Letter;
    EFI_TEXT_COLOR Foreground;
};

constexpr COLOUR_ESCAPE kColourEscapes[] = {
    {u'H', EFI_WHITE},
    {u'E', EFI_YELLOW},
    {u'B', EFI_LIGHTBLUE},
    {u'V', EFI_LIGHTGREEN},
};

// Stands for the '%' of the format's own escapes when the arguments are data. Unicode sets this
// code aside for such private marks.
constexpr char16_t kPrivateIntroducer = 0xFDD0;

// Nothing when the letter is no escape.
std::optional<size_t> AttributeOfEscape(char16_t letter, size_t normal)
{
    if (letter == kNormalEscape)
        return normal;
    for (const COLOUR_ESCAPE& escape : kColourEscapes) {
        if (escape.Letter == letter)
            return TextAttribute(escape.Foreground, BackgroundOf(normal));
    }
    return std::nullopt;
}

// Rewrites each escape so that the print engine passes it on, behind `introducer`.
WideString ProtectEscapes(AnyText format, char16_t introducer)
{
    WideString result;
    for (size_t i = 0; format[i] != 0; i++) {
        const char16_t c = format[i];
        if (c == u'%' && format[i + 1] == u'%')
            result.Append(format[i++], 2);
        else if (c == u'%' && AttributeOfEscape(format[i + 1], 0))
            result.Append(introducer, introducer == u'%' ? 2 : 1);
        else
            result.Append(c);
    }
    return result;
}

EFI_STATUS WriteWithEscapes(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console, WideView text,
                            char16_t introducer, size_t normal)
{
    size_t written = 0;
    for (size_t at = text.find(introducer); at != WideView::npos;
         at = text.find(introducer, at + 1)) {
        const bool quoted = introducer == u'%' && at > 0 && text[at - 1] == u'^';
        const auto attribute = AttributeOfEscape(at + 1 < text.size() ? text[at + 1] : 0, normal);
        if (!quoted && !attribute)
            continue;

        TRY(WriteToStandardOutput(text.substr(written, at - written)));
        if (quoted) {
            // The '%' takes the place of its caret.
            console.SetCursorPosition(&console, std::max(console.Mode->CursorColumn - 1, 0),
                                      console.Mode->CursorRow);
            written = at;
        } else {
            console.SetAttribute(&console, *attribute);
            written = at + 2;
        }
    }
    return WriteToStandardOutput(text.substr(written));
}

} // namespace

EFI_STATUS WriteToStandardOutput(WideView text)
{
    TRY(Require(gShellParameters != nullptr, EFI_UNSUPPORTED));
    return text.empty() ? EFI_SUCCESS : LibWriteFile(gShellParameters->StdOut, BytesOf(text));
}

EFI_STATUS PrintWithColourEscapes(const PRINT_STYLE& style, AnyText format,
                                  FormatArguments arguments)
{
    TRY(Require(!format.IsNull(), EFI_INVALID_PARAMETER));
    const char16_t introducer = style.LiteralArguments ? kPrivateIntroducer : u'%';
    const WideString protectedFormat = TRY(Allocated(ProtectEscapes(format, introducer)));
    const auto buffer = TRY(Allocated(PoolArray<char16_t>::AllocateUncleared(kPrintBufferChars)));
    WideFormatV(buffer.Span(), protectedFormat, arguments);

    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& console = *gSystemTable->ConOut;
    if (style.Column != -1 && style.Row != -1)
        console.SetCursorPosition(&console, style.Column, style.Row);
    const int32_t normal = console.Mode->Attribute;
    const EFI_STATUS status = WriteWithEscapes(console, buffer.Data(), introducer, normal);
    if (console.Mode->Attribute != normal)
        console.SetAttribute(&console, normal);
    return status;
}

EFI_STATUS PrintWithColourEscapes(const PRINT_STYLE& style, STRING_REF format,
                                  FormatArguments arguments)
{
    const WideString text =
        TRY(Require(FetchHiiString(format, ViewOf(style.Language)), EFI_DEVICE_ERROR));
    return PrintWithColourEscapes(style, text, arguments);
}

EFI_STATUS PrintCommandHelp(const char16_t* command, const char16_t* sections, bool withNameColumn)
{
    TRY(Require(gShellProtocol != nullptr, EFI_UNSUPPORTED));
    char16_t* fetched = nullptr;
    const EFI_STATUS status = gShellProtocol->GetHelpText(command, sections, &fetched);
    const PoolPtr<char16_t> owner(fetched);
    TRY(status);

    WideView text = ViewOf(fetched);
    TRY(Require(!text.empty(), EFI_NOT_FOUND));
    text = text.substr(0, text.find_last_not_of(u"\r\n ") + 1);
    if (withNameColumn)
        Print(u"%H%-14s%N- %s\r\n", command, text);
    else
        Print(u"%N%s\r\n", text);
    return EFI_SUCCESS;
}

} // namespace shell
