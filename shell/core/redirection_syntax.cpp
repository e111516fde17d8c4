#include "shell/core/redirection_syntax.h"

#include "shell/core/command_line.h"

namespace shell {
namespace {

constexpr auto kInput = &REDIRECTION_REQUEST::Input;
constexpr auto kOutput = &REDIRECTION_REQUEST::Output;
constexpr auto kError = &REDIRECTION_REQUEST::Error;

struct OPERATOR {
    WideView Text;
    STREAM_TARGET REDIRECTION_REQUEST::*Stream;
    bool YieldsToEarlier = false; // to an earlier operator that gave its stream a variable

    bool NamesVariable() const { return Text.ends_with(u"v "); }
    bool IsAscii() const { return Text.ends_with(u"a "); }
    bool Appends() const { return Text.find(u">>") != WideView::npos; }
};

// In the order in which they are looked for.
constexpr OPERATOR kOperators[] = {
    {u" 2>>v ", kError},  {u" 1>>v ", kOutput}, {u" >>v ", kOutput, true}, {u" >v ", kOutput, true},
    {u" 1>>a ", kOutput}, {u" 1>> ", kOutput},  {u" >> ", kOutput},        {u" >>a ", kOutput},
    {u" 1>a ", kOutput},  {u" >a ", kOutput},   {u" 2>> ", kError},        {u" 2>v ", kError},
    {u" 1>v ", kOutput},  {u" 2>a ", kError},   {u" 2> ", kError},         {u" 1> ", kOutput},
    {u" > ", kOutput},    {u" < ", kInput},     {u" <a ", kInput},         {u" <v ", kInput},
};

void BlankQuotedText(WideString& text)
{
    bool quoted = false;
    for (size_t at = 0; at < text.Length(); at++) {
        if (text.View().substr(at).starts_with(u"^\""))
            at++;
        else if (text[at] == kQuote)
            quoted = !quoted;
        else if (quoted)
            text[at] = u' ';
    }
}

WideView TakeRedirectFileName(WideView text)
{
    text = SkipBlanks(text);
    if (!text.starts_with(kQuote))
        return TakeField(text, u' ');
    text.remove_prefix(1);
    return TakeField(text, kQuote);
}

WideView TakeRedirectVariableName(WideView text)
{
    if (text.starts_with(u'%')) {
        text.remove_prefix(1);
        text = TakeField(text, u'%');
    }
    return TakeRedirectFileName(text);
}

EFI_STATUS RecordTarget(STREAM_TARGET& target, const OPERATOR& found, WideView textBehind)
{
    if (target.IsRedirected())
        return EFI_INVALID_PARAMETER;
    if (found.NamesVariable())
        target.Variable = TakeRedirectVariableName(textBehind);
    else
        target.File = TakeRedirectFileName(textBehind);
    target.Append = found.Appends();
    target.Ascii = found.IsAscii();
    return Require(target.IsRedirected(), EFI_INVALID_PARAMETER);
}

} // namespace

Result<REDIRECTION_REQUEST> ParseRedirection(WideView line)
{
    REDIRECTION_REQUEST request = {.Command = line};
    if (line.find_first_of(u"<>") == WideView::npos)
        return request;

    WideString unquoted = TRY(Allocated(WideString(line)));
    BlankQuotedText(unquoted);
    for (const OPERATOR& candidate : kOperators) {
        STREAM_TARGET& target = request.*candidate.Stream;
        const size_t at = unquoted.View().find(candidate.Text);
        if (at == WideView::npos || (candidate.YieldsToEarlier && target.IsRedirected()))
            continue;
        std::fill_n(unquoted.begin() + at, candidate.Text.size(), u' ');
        if (unquoted.View().find(candidate.Text) != WideView::npos)
            return EFI_NOT_FOUND;
        TRY(RecordTarget(target, candidate, line.substr(at + candidate.Text.size())));
        request.Command = request.Command.substr(0, at);
    }
    return request;
}

} // namespace shell
