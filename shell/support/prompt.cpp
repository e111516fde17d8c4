#include "shell/support/prompt.h"

#include "base/dxe/event.h"
#include "base/scope.h"
#include "shell/support/print.h"
#include "shell/support/shell_library.h"

namespace shell {
namespace {

constexpr char16_t kEnter = u'\r';

enum class ECHO : uint8_t { Always, Printable, Never };

struct PROMPT_RULES {
    WideView Keys;           // those of kAnswerKeys that answer it
    PROMPT_ANSWER Otherwise; // what any other key answers
    ECHO Echo = ECHO::Always;
    bool Breakable = true;
};

// In the order of PROMPT_KIND.
constexpr PROMPT_RULES kPromptRules[] = {
    {u"yn", AnswerNone},
    {u"ync", AnswerNone},
    {u"q", AnswerContinue, ECHO::Always, false},
    {u"ynac", AnswerNone, ECHO::Printable},
    {u"\r", AnswerNone},
    {u"", AnswerContinue, ECHO::Never},
};

// In the order of PROMPT_ANSWER.
constexpr WideView kAnswerKeys = u"yncq\ra";

Result<char16_t> ReadKey(const PROMPT_RULES& rules)
{
    if (rules.Breakable && BreakWasRequested())
        return EFI_ABORTED;

    // One try only: input that comes from a file never blocks, and fails at its end.
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* input = gSystemTable->ConIn;
    (void)WaitForAny({input->WaitForKey});
    EFI_INPUT_KEY key = {};
    TRY(input->ReadKeyStroke(input, &key));

    const char16_t c = key.UnicodeChar;
    const bool printable = CharIsTypedAscii(c);
    if (c != 0 && (rules.Echo == ECHO::Always || (rules.Echo == ECHO::Printable && printable)))
        WriteToStandardOutput({&c, 1});
    return c;
}

// Shows the prompt now, and ends its line when the scope does.
auto ShowPrompt(WideView prompt)
{
    Print(u"%s", prompt);
    return Deferred([] { WriteToStandardOutput(u"\r\n"); });
}

} // namespace

Result<PROMPT_ANSWER> PromptForAnswer(PROMPT_KIND kind, WideView prompt)
{
    TRY(Require(kind < std::size(kPromptRules), EFI_UNSUPPORTED));
    const PROMPT_RULES& rules = kPromptRules[kind];
    const auto line = ShowPrompt(prompt);
    for (;;) {
        const char16_t typed = TRY(ReadKey(rules));
        const char16_t key = CharToLower(typed);
        if (rules.Keys.find(key) != WideView::npos)
            return static_cast<PROMPT_ANSWER>(kAnswerKeys.find(key));
        if (rules.Otherwise != AnswerNone)
            return rules.Otherwise;
    }
}

Result<PROMPT_ANSWER> PromptForAnswerById(PROMPT_KIND kind, STRING_REF prompt)
{
    return PromptForAnswer(kind, FetchHiiString(prompt));
}

Result<WideString> PromptFreeText(WideView prompt)
{
    const auto line = ShowPrompt(prompt);
    WideString text;
    for (;;) {
        const char16_t key = TRY(ReadKey(kPromptRules[PromptEnterToContinue]));
        if (key == kEnter)
            return Allocated(std::move(text));
        if (key != 0)
            text.Append(key);
    }
}

} // namespace shell
