#include "shell/commands/standard/level3/text_decoder.h"

#include "base/byte_reader.h"
#include "shell/support/shell_file.h"

namespace shell::level3 {

WideString TextDecoder::Decode(Bytes chunk)
{
    const bool marked = std::exchange(atStart_, false) && ReadAt<char16_t>(chunk) == kByteOrderMark;
    if (encoding_ == ENCODING::Unknown)
        encoding_ = marked ? ENCODING::Ucs2 : ENCODING::Ascii;

    WideString text;
    if (encoding_ == ENCODING::Ascii) {
        for (const uint8_t byte : chunk)
            Show(text, byte <= '~' ? byte : u'.');
    } else {
        for (const char16_t character : ElementsOf<char16_t>(chunk).subspan(marked ? 1 : 0))
            Show(text, character);
    }
    return text;
}

void TextDecoder::Show(WideString& text, char16_t character)
{
    const bool afterReturn = std::exchange(afterReturn_, character == u'\r');
    if (character == u'\n' && !afterReturn)
        text.Append(u'\r');
    text.Append(character >= u' ' || character == u'\r' || character == u'\n' ? character : u'.');
}

} // namespace shell::level3
