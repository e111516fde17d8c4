#include "shell/core/preprocess.h"

#include "shell/core/aliases.h"
#include "shell/core/command_line.h"
#include "shell/core/command_registry.h"
#include "shell/core/environment.h"
#include "shell/core/script_stack.h"
#include "shell/support/text_edit.h"

namespace shell {
namespace {

constexpr size_t kNone = WideView::npos;
constexpr char16_t kPercent = u'%';

// An alias cannot hide a command, and its value is not looked up again.
WideString SubstituteAlias(WideView line)
{
    const WideString word(line.substr(0, line.find(u' ')));
    if (!word)
        return WideString::Missing();
    const char16_t* value = IsKnownCommand(word.CStr()) ? nullptr : GetAlias(word.CStr(), nullptr);
    return value ? Concat(value, line.substr(word.Length())) : WideString(line);
}

// Values may name further variables, so without a limit a line could grow beyond all memory.
void ReplaceUnescaped(WideString& line, WideView reference, WideView value)
{
    if (line.View().find(reference) == kNone)
        return;
    line = CopyWithReplacement(line, reference, value, {.SkipEscaped = true});
    if (line.Length() > kWideStringLengthLimit)
        line = WideString::Missing();
}

bool IsValidVariableName(WideView name)
{
    const auto isAllowed = [](char16_t c) {
        return CharIsDecimalDigit(c) || c == u'_' || CharIsAsciiLetter(c);
    };
    return !name.empty() && !CharIsDecimalDigit(name[0]) &&
           std::all_of(name.begin(), name.end(), isAllowed);
}

void RemoveUnsetVariableReferences(WideString& line)
{
    for (size_t open = 0; (open = FindUnescaped(line, kPercent, open)) != kNone;) {
        const size_t close = FindUnescaped(line, kPercent, open + 1);
        if (close == kNone)
            return;
        const WideView name = line.View().substr(open + 1, close - open - 1);
        if (IsValidVariableName(name))
            line.Remove(open, close - open + 1);
        else // a quote between the two shows that they are no pair
            open = FindUnescaped(name, kQuote) != kNone ? close : close + 1;
    }
}

WideString SubstituteVariables(WideView text)
{
    WideString line(text);
    if (text.find(kPercent) == kNone)
        return line;

    for (const ENVIRONMENT_NODE& variable : CachedVariables()) {
        if (variable.Hidden || line.View().find(variable.Name) == kNone)
            continue;
        const WideString reference = Concat(kPercent, variable.Name, kPercent);
        if (!reference)
            return WideString::Missing();
        ReplaceUnescaped(line, reference, variable.Value);
    }
    if (const SCRIPT_FILE_RECORD* script = ActiveScript()) {
        for (const LOOP_VARIABLE& variable : script->LoopVariables)
            ReplaceUnescaped(line, variable.Name, variable.Value);
    }
    RemoveUnsetVariableReferences(line);
    ReplaceUnescaped(line, u"^%", u"%");
    return line;
}

// "ls -?" becomes "help ls".
WideString ConvertHelpQuestion(WideView text)
{
    WideString line(text);
    for (WideView walk = text; line && walk.find(u'?') != kNone;) {
        const size_t start = text.size() - walk.size();
        const Result<WideString> argument = TakeNextArgument(walk);
        if (argument.Status() == EFI_OUT_OF_RESOURCES)
            return WideString::Missing();
        if (!argument)
            break;
        if (argument->View().starts_with(u"-?")) {
            line[text.find(u'-', start)] = u' ';
            line[text.find(u'?', start)] = u' ';
            return Concat(u"help ", TrimBlanks(line.View()));
        }
    }
    return line;
}

} // namespace

Result<WideString> PreprocessCommandLine(WideView line)
{
    const WideString aliased = TRY(Allocated(SubstituteAlias(TrimBlanks(line))));
    const WideString substituted = TRY(Allocated(SubstituteVariables(TrimBlanks(aliased.View()))));
    return Allocated(ConvertHelpQuestion(TrimBlanks(substituted.View())));
}

} // namespace shell
