#include "shell/support/arguments.h"

#include "shell/support/collation.h"
#include "shell/support/number_text.h"
#include "shell/support/shell_library.h"

namespace shell {
namespace {

constexpr OPTION_TABLE_ROW kHelpOption = {u"-?"};
constexpr OPTION_TABLE_ROW kPageBreakOption = {u"-b"};

bool RowMatches(const OPTION_TABLE_ROW& row, const char16_t* word)
{
    if (row.Kind != OptionKindPrefix)
        return NamesEqual(word, row.Name);
    const WideView prefix = row.Name;
    return WideStartsWithUpper(ViewOf(word, prefix.size()), prefix);
}

const OPTION_TABLE_ROW* RowOfFlag(OptionTable options, const char16_t* word)
{
    for (const OPTION_TABLE_ROW* common : {&kHelpOption, &kPageBreakOption}) {
        if (WideCompare(word, common->Name) == 0)
            return common;
    }
    for (const OPTION_TABLE_ROW& row : options) {
        if (RowMatches(row, word))
            return &row;
    }
    return nullptr;
}

bool IsFlagCharacter(char16_t c)
{
    return c == u'-' || c == u'+' || c == u'/';
}

bool LooksLikeFlag(const char16_t* word, bool numbersAreValues, bool timeValue)
{
    if (!IsFlagCharacter(word[0]))
        return false;
    return !numbersAreValues || word[0] == u'/' ||
           !TextLooksNumeric(word + 1, {.TimeValue = timeValue});
}

size_t ValueWordsOf(OPTION_KIND kind)
{
    switch (kind) {
    case OptionKindValue:
    case OptionKindTimeValue:
        return 1;
    case OptionKindTwoValues:
        return 2;
    case OptionKindRestOfLine:
        return SIZE_MAX;
    default:
        return 0;
    }
}

} // namespace

EFI_STATUS ParsedArguments::TakeWord(OptionTable options, const char16_t* word,
                                     bool numbersAreValues)
{
    if (const OPTION_TABLE_ROW* row = RowOfFlag(options, word))
        return Allocated(flags_.Append({.Row = *row, .Word = word}));

    if (!flags_.IsEmpty()) {
        PARSED_FLAG& flag = flags_.Back();
        const bool waiting = flag.ValueWords < ValueWordsOf(flag.Row.Kind);
        if (waiting &&
            !LooksLikeFlag(word, numbersAreValues, flag.Row.Kind == OptionKindTimeValue)) {
            flag.Value.Append(flag.ValueWords++ > 0 ? u" " : u"").Append(word);
            return Allocated(static_cast<bool>(flag.Value));
        }
    }

    if (LooksLikeFlag(word, numbersAreValues, false))
        return EFI_VOLUME_CORRUPTED;
    const bool escaped = word[0] == u'^' && IsFlagCharacter(word[1]);
    return Allocated(positionals_.Append(escaped ? word + 1 : word));
}

const ParsedArguments::PARSED_FLAG* ParsedArguments::FindFlag(const char16_t* flag) const
{
    for (size_t i = flags_.Size(); i-- > 0;) {
        if (NamesEqual(flags_[i].Row.Name, flag))
            return &flags_[i];
    }
    return nullptr;
}

const char16_t* ParsedArguments::FlagValue(const char16_t* flag) const
{
    const PARSED_FLAG* found = FindFlag(flag);
    if (found && found->Row.Kind == OptionKindPrefix)
        return found->Word + WideLength(found->Row.Name);
    return found && found->ValueWords > 0 ? found->Value.CStr() : nullptr;
}

const char16_t* ParsedArguments::FindRepeatedFlag() const
{
    for (size_t later = flags_.Size(); later-- > 0;) {
        for (const PARSED_FLAG& earlier : flags_.Span().first(later)) {
            if (WideCompare(earlier.Word, flags_[later].Word) == 0)
                return earlier.Word;
        }
    }
    return nullptr;
}

Result<ParsedArguments> ParseArgumentVector(OptionTable options, Words words, PARSE_RULES rules,
                                            const char16_t** problem)
{
    ParsedArguments arguments;
    for (const char16_t* word : words) {
        const EFI_STATUS status =
            word ? arguments.TakeWord(options, word, rules.NumbersAreValues) : EFI_SUCCESS;
        if (status == EFI_VOLUME_CORRUPTED && problem)
            *problem = word;
        TRY(status);
    }
    if (rules.AutoPageBreak && arguments.FlagPresent(kPageBreakOption.Name))
        SetPageBreak(true);
    return arguments;
}

Result<ParsedArguments> ParseCommandArguments(OptionTable options, PARSE_RULES rules,
                                              const char16_t** problem)
{
    return ParseArgumentVector(options, CommandWords(), rules, problem);
}

} // namespace shell
