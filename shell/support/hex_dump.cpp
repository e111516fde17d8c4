#include "shell/support/hex_dump.h"

#include "base/format.h"
#include "shell/support/print.h"

namespace shell {
namespace {

constexpr size_t kBytesPerLine = 16;
constexpr size_t kColumnsPerByte = 3;

// The last character that each form shows as itself.
constexpr char kLastOnConsole = '~';
constexpr char kLastInString = 'z';

void AppendLine(WideString& text, size_t indent, size_t offset, Bytes data, char lastShown)
{
    char digits[kBytesPerLine * kColumnsPerByte + 1] = {};
    char characters[kBytesPerLine + 1] = {};
    for (size_t i = 0; i < std::min(data.size(), kBytesPerLine); i++) {
        char* column = &digits[i * kColumnsPerByte];
        column[0] = kHexDigitChars[data[i] >> 4];
        column[1] = kHexDigitChars[data[i] & 0xF];
        column[2] = i + 1 == kBytesPerLine / 2 ? '-' : ' ';
        characters[i] = data[i] >= ' ' && data[i] <= lastShown ? static_cast<char>(data[i]) : '.';
    }
    AppendFormat(text.Append(u' ', indent), "%08X: %-48a *%a*\r\n", offset, digits, characters);
}

} // namespace

void HexDumpToConsole(size_t indent, size_t offset, Bytes data)
{
    WideString line;
    for (size_t done = 0; done < data.size(); done += kBytesPerLine) {
        line.Truncate(0);
        AppendLine(line, indent, offset + done, data.subspan(done), kLastOnConsole);
        WriteToStandardOutput(line);
    }
}

WideString& HexDumpToString(WideString& text, size_t indent, size_t offset, Bytes data)
{
    for (size_t done = 0; done < data.size(); done += kBytesPerLine)
        AppendLine(text, indent, offset + done, data.subspan(done), kLastInString);
    return text;
}

} // namespace shell
