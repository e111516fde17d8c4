// The syntax of a command line: blanks, carets, quotes, comments, bars and arguments.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

// Takes the meaning away from the character behind it.
constexpr char16_t kEscape = u'^';
constexpr char16_t kQuote = u'"';
constexpr char16_t kCommentStart = u'#';

// Drops blanks, but not tabs, at the start.
WideView SkipBlanks(WideView text);

// The first `wanted` from `start` on that has no caret in front of it.
size_t FindUnescaped(WideView text, char16_t wanted, size_t start = 0);

// Likewise for any character of a set, but here a caret can be escaped too.
size_t FindFirstUnescapedChar(WideView text, WideView set, size_t start = 0);

// The first '|' that is neither escaped nor between a pair of quotes.
size_t FindUnquotedPipe(WideView line);

inline bool HasUnquotedPipe(WideView line)
{
    return FindUnquotedPipe(line) != WideView::npos;
}

// Quotes do not protect a '#'.
WideView CutComment(WideView line);

// A copy without the carets that stand in front of `character`.
WideString Unescaped(WideView text, char16_t character);

enum class QUOTES { Strip, Keep };

// Takes one argument off the front of `walk`. EFI_INVALID_PARAMETER when none is left,
// EFI_NOT_FOUND when a quote is not closed.
Result<WideString> TakeNextArgument(WideView& walk, QUOTES quotes = QUOTES::Strip);

// An unclosed quote gives EFI_INVALID_PARAMETER, and the arguments in front of it.
EFI_STATUS SplitCommandLine(WideView line, QUOTES quotes, Array<WideString>& arguments);

// Puts the text in quotes if it holds a blank.
WideString QuotedIfBlank(WideView text);

} // namespace shell
