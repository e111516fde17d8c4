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

// What is kept is copied down in one pass: removing each reference where it stands would move the
// rest of the line once for every reference. The line as it now reads is text[0, kept) followed by
// text[at, end), so a '%' right behind a removed reference is escaped by what stood in front of it.
class UnsetReferenceRemover {
public:
    explicit UnsetReferenceRemover(WideString& line) : line_(line), text_(line.View()) {}

    void Run()
    {
        for (size_t open = 0; (open = FindPercent(open)) != kNone;) {
            const size_t close = FindPercent(open + 1);
            if (close == kNone)
                break;
            const WideView name = text_.substr(open + 1, close - open - 1);
            if (IsValidVariableName(name)) {
                KeepUpTo(open);
                at_ = open = close + 1;
            } else { // a quote between the two shows that they are no pair
                open = FindUnescaped(name, kQuote) != kNone ? close : close + 1;
            }
        }
        KeepUpTo(text_.size());
        line_.Truncate(kept_);
    }

private:
    // The character in front of text_[index] in the line as it now reads; 0 at its start.
    char16_t InFrontOf(size_t index) const
    {
        if (index > at_)
            return text_[index - 1];
        return kept_ > 0 ? line_.Data()[kept_ - 1] : 0;
    }

    size_t FindPercent(size_t from) const
    {
        size_t found = text_.find(kPercent, from);
        while (found != kNone && InFrontOf(found) == kEscape)
            found = text_.find(kPercent, found + 1);
        return found;
    }

    void KeepUpTo(size_t end)
    {
        if (kept_ != at_)
            MoveBytes(line_.Data() + kept_, line_.Data() + at_, (end - at_) * sizeof(char16_t));
        kept_ += end - at_;
        at_ = end;
    }

    WideString& line_;
    const WideView text_;
    size_t kept_ = 0;
    size_t at_ = 0;
};

void RemoveUnsetVariableReferences(WideString& line)
{
    if (!line.IsEmpty())
        UnsetReferenceRemover(line).Run();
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
    // Past the last '?' no argument can ask for help; searching for one before each argument would
    // cost the square of a long line.
    const size_t lastQuestion = text.rfind(u'?');
    for (WideView walk = text; line && lastQuestion != kNone;) {
        const size_t start = text.size() - walk.size();
        if (start > lastQuestion)
            break;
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
