#include "shell/core/command_line.h"

namespace shell {
namespace {

constexpr size_t kNone = WideView::npos;

// Where the argument at the start of `text` ends. Nothing when it leaves a quote open.
std::optional<size_t> FindArgumentEnd(WideView text)
{
    for (size_t at = 0;; at++) {
        at = FindFirstUnescapedChar(text, u" \"", at);
        if (at == kNone || text[at] == u' ')
            return std::min(at, text.size());
        at = FindFirstUnescapedChar(text, u"\"", at + 1);
        if (at == kNone)
            return std::nullopt;
    }
}

WideString CleanArgument(WideView written, QUOTES quotes)
{
    WideString argument;
    bool escaped = false;
    for (const char16_t character : written) {
        const bool isSyntax =
            character == kEscape || (character == kQuote && quotes == QUOTES::Strip);
        if (escaped || !isSyntax)
            argument.Append(character);
        escaped = !escaped && character == kEscape;
    }
    return argument;
}

} // namespace

WideView SkipBlanks(WideView text)
{
    return text.substr(std::min(text.find_first_not_of(u' '), text.size()));
}

size_t FindUnescaped(WideView text, char16_t wanted, size_t start)
{
    size_t at = text.find(wanted, start);
    while (at != kNone && at > 0 && text[at - 1] == kEscape)
        at = text.find(wanted, at + 1);
    return at;
}

size_t FindFirstUnescapedChar(WideView text, WideView set, size_t start)
{
    for (size_t at = start; at < text.size(); at++) {
        if (text[at] == kEscape)
            at++;
        else if (set.find(text[at]) != kNone)
            return at;
    }
    return kNone;
}

size_t FindUnquotedPipe(WideView line)
{
    for (size_t at = 0;; at++) {
        at = FindFirstUnescapedChar(line, u"|\"", at);
        if (at == kNone || line[at] == u'|')
            return at;
        if (const size_t partner = FindUnescaped(line, kQuote, at + 1); partner != kNone)
            at = partner;
    }
}

WideView CutComment(WideView line)
{
    return line.substr(0, FindUnescaped(line, kCommentStart));
}

WideString Unescaped(WideView text, char16_t character)
{
    const char16_t pair[] = {kEscape, character};
    WideString result;
    for (size_t at = 0; (at = text.find({pair, std::size(pair)})) != kNone;) {
        result.Append(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    result.Append(text);
    return result;
}

Result<WideString> TakeNextArgument(WideView& walk, QUOTES quotes)
{
    walk = SkipBlanks(walk);
    if (walk.empty())
        return EFI_INVALID_PARAMETER;
    const size_t end = TRY(Require(FindArgumentEnd(walk), EFI_NOT_FOUND));
    WideString argument = CleanArgument(walk.substr(0, end), quotes);
    walk.remove_prefix(end);
    return Allocated(std::move(argument));
}

EFI_STATUS SplitCommandLine(WideView line, QUOTES quotes, Array<WideString>& arguments)
{
    for (WideView walk = TrimBlanks(line); !walk.empty();) {
        Result<WideString> argument = TakeNextArgument(walk, quotes);
        if (!argument)
            return argument.Status() == EFI_NOT_FOUND ? EFI_INVALID_PARAMETER : argument.Status();
        TRY(Allocated(arguments.Append(std::move(*argument))));
    }
    return EFI_SUCCESS;
}

WideString QuotedIfBlank(WideView text)
{
    return text.find(u' ') == kNone ? WideString(text) : Concat(kQuote, text, kQuote);
}

} // namespace shell
