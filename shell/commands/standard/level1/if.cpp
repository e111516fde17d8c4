// if, else and endif: the lines of a script that run on a condition.
#include "shell/commands/standard/level1/blocks.h"
#include "shell/commands/standard/level1/commands.h"
#include "shell/commands/standard/level1/condition.h"

namespace shell::level1 {
namespace {

constexpr BLOCK_SEARCH kEndifBelow = {DIRECTION::Down, u"if", u"endif"};
constexpr BLOCK_SEARCH kElseOrEndifBelow = {DIRECTION::Down, u"if", u"endif", u"else"};
constexpr BLOCK_SEARCH kIfAbove = {DIRECTION::Up, u"endif", u"if"};
constexpr BLOCK_SEARCH kIfWithoutElseAbove = {DIRECTION::Up, u"else", u"if"};

constexpr size_t kFewestIfWords = 3;

COMPARISON_RULES TakeSwitches(Words& words)
{
    COMPARISON_RULES rules;
    for (; !words.empty(); words = words.subspan(1)) {
        if (IsKeyword(words[0], u"/i"))
            rules.CaseInsensitive = true;
        else if (IsKeyword(words[0], u"/s"))
            rules.ForceString = true;
        else
            break;
    }
    return rules;
}

bool EndsStatement(const char16_t* word)
{
    return IsKeyword(word, u"and") || IsKeyword(word, u"or") || IsKeyword(word, u"then");
}

// From left to right, without precedence: the first "and" behind a false statement, or "or" behind
// a true one, settles the whole condition.
Result<bool> EvaluateStatements(const Call& call, const SCRIPT_FILE_RECORD& script, Words words)
{
    const COMPARISON_RULES rules = TakeSwitches(words);
    bool holds = false;
    while (words.empty() || !IsKeyword(words[0], u"then")) {
        const size_t end = std::find_if(words.begin(), words.end(), EndsStatement) - words.begin();
        if (end == words.size())
            return NoPartner(script, u"Then", u"if", EFI_INVALID_PARAMETER);
        holds = TRY(EvaluateCondition(words.first(end), words[end], rules));
        if (IsKeyword(words[end], holds ? u"or" : u"and"))
            return holds;
        words = words.subspan(IsKeyword(words[end], u"then") ? end : end + 1);
    }
    if (words.size() > 1)
        return call.Refuse(Msg::TextAfterThen);
    return holds;
}

EFI_STATUS If(const Call& call)
{
    SCRIPT_FILE_RECORD* script = TRY(RequireScript(call.Name()));
    if (CommandWords().size() < kFewestIfWords)
        return call.TooFewArguments();
    if (!FindPartnerLine(*script, kEndifBelow))
        return NoPartner(*script, u"EndIf", u"if");

    const bool holds = TRY(EvaluateStatements(call, *script, CommandWords().subspan(1)));
    if (!holds)
        MovePast(*script, *FindPartnerLine(*script, kElseOrEndifBelow));
    return EFI_SUCCESS;
}

// What `else` and `endif` both ask for: a script, no arguments, and an `if` to belong to.
Result<SCRIPT_FILE_RECORD*> RequireOpenIf(const char16_t* keyword, WideView spellingInBlock)
{
    if (CommandWords().size() > 1)
        return Reject(Msg::TooManyArguments, u"if");
    SCRIPT_FILE_RECORD* script = TRY(RequireScript(keyword));
    if (!FindPartnerLine(*script, kIfAbove))
        return NoPartner(*script, u"If", spellingInBlock);
    return script;
}

// A false condition moves past this line, so it only runs at the end of the other branch.
EFI_STATUS Else(const Call&)
{
    SCRIPT_FILE_RECORD* script = TRY(RequireOpenIf(u"Else", u"Else"));
    if (!FindPartnerLine(*script, kIfWithoutElseAbove))
        return NoPartner(*script, u"If", u"Else");
    SCRIPT_LINE_RECORD* endif = FindPartnerLine(*script, kEndifBelow);
    if (!endif)
        return NoPartner(*script, u"EndIf", u"Else");
    script->CurrentLine = endif;
    return EFI_SUCCESS;
}

EFI_STATUS Endif(const Call&)
{
    return RequireOpenIf(u"Endif", u"EndIf").Status();
}

} // namespace

const COMMAND kIf = Keyword(u"if", Msg::IfHelp, If);
const COMMAND kElse = Keyword(u"else", Msg::ElseHelp, Else);
const COMMAND kEndif = Keyword(u"endif", Msg::EndifHelp, Endif);

} // namespace shell::level1
