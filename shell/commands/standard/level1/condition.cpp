#include "shell/commands/standard/level1/condition.h"

#include "shell/commands/standard/level1/blocks.h"
#include "shell/commands/standard/level1/messages.h"
#include "shell/support/collation.h"
#include "shell/support/file_list.h"
#include "shell/support/file_search.h"
#include "shell/support/number_text.h"
#include "shell/support/shell_library.h"

namespace shell::level1 {
namespace {

bool IsInteger(WideView text)
{
    return TextIsNumber(text);
}

bool Exists(WideView pattern)
{
    return !IsError(AnyFileMatches(pattern));
}

bool IsAvailable(WideView name)
{
    return !IsError(NameIsFileOnPath(name));
}

bool ProfileIsListed(WideView name)
{
    for (WideView profiles = ViewOf(ReadShellVariable(u"profiles")); !profiles.empty();) {
        if (TakeField(profiles, u';') == name && !name.empty())
            return true;
    }
    return false;
}

struct BOOLEAN_FUNCTION {
    WideView Name;
    WideView NameInMessage;
    bool (*Holds)(WideView parameter);
    bool MayStandBare = false; // "exist x" for "exist(x)"
};

constexpr BOOLEAN_FUNCTION kBooleanFunctions[] = {
    {u"isint", u"isint", IsInteger},           {u"exists", u"exist(s)", Exists, true},
    {u"exist", u"exist(s)", Exists, true},     {u"available", u"available", IsAvailable},
    {u"profile", u"profile", ProfileIsListed},
};

struct ERROR_FUNCTION {
    WideView Name;
    uint64_t ClassBits;
};

constexpr ERROR_FUNCTION kErrorFunctions[] = {
    {u"efierror", 0x8000'0000'0000'0000},
    {u"pierror", 0xA000'0000'0000'0000},
    {u"oemerror", 0xC000'0000'0000'0000},
};

enum ORDER : uint8_t { Less = 1, Equal = 2, Greater = 4 };

struct OPERATOR {
    WideView Name;
    uint8_t HoldsFor; // ORDER bits
    bool Unsigned = false;
};

constexpr OPERATOR kOperators[] = {
    {u"gt", Greater},
    {u"lt", Less},
    {u"eq", Equal},
    {u"ne", Less | Greater},
    {u"ge", Greater | Equal},
    {u"le", Less | Equal},
    {u"==", Equal},
    {u"ugt", Greater, true},
    {u"ult", Less, true},
    {u"uge", Greater | Equal, true},
    {u"ule", Less | Equal, true},
};

constexpr size_t kComparisonWords = 3;

bool BeginsWith(WideView word, WideView keyword)
{
    return IsKeyword(word.substr(0, keyword.size()), keyword);
}

bool IsCallOf(WideView word, WideView function)
{
    return BeginsWith(word, function) && word.substr(function.size()).starts_with(u'(');
}

// Of a word that IsCallOf accepts. Nothing when the parenthesis is not closed.
std::optional<WideView> ParameterOf(WideView call)
{
    if (!call.ends_with(u')'))
        return std::nullopt;
    call.remove_suffix(1);
    return call.substr(call.find(u'(') + 1);
}

const ERROR_FUNCTION* ErrorFunctionOf(WideView word)
{
    for (const ERROR_FUNCTION& function : kErrorFunctions) {
        if (IsCallOf(word, function.Name))
            return &function;
    }
    return nullptr;
}

// The word itself, or the status that it names: "efierror(14)" is "0x800000000000000E".
Result<WideString> ItemText(WideView word)
{
    const ERROR_FUNCTION* function = ErrorFunctionOf(word);
    if (!function)
        return Allocated(WideString(word));
    const Result<uint64_t> code = ConvertNumberText(ParameterOf(word).value_or(WideView()));
    if (!code)
        return Reject(Msg::MalformedStatement, function->Name);
    return Allocated(Format("0x%Lx", *code | function->ClassBits));
}

Result<const OPERATOR*> OperatorOf(WideView word)
{
    for (const OPERATOR& candidate : kOperators) {
        if (BeginsWith(word, candidate.Name))
            return &candidate;
    }
    return Reject(Msg::UnknownOperator, word);
}

template <typename NUMBER>
ORDER OrderOf(NUMBER left, NUMBER right)
{
    if (left == right)
        return Equal;
    return left < right ? Less : Greater;
}

ORDER CompareConditionItems(const WideString& left, const WideString& right, bool isUnsigned,
                            COMPARISON_RULES rules)
{
    const Result<int64_t> leftNumber = ConvertSignedNumber(left);
    const Result<int64_t> rightNumber = ConvertSignedNumber(right);
    if (leftNumber && rightNumber && !rules.ForceString)
        return isUnsigned ? OrderOf<uint64_t>(*leftNumber, *rightNumber)
                          : OrderOf<int64_t>(*leftNumber, *rightNumber);
    const auto compare = rules.CaseInsensitive ? CompareNames : WideCompare;
    return OrderOf<int64_t>(compare(left.CStr(), right.CStr()), 0);
}

Result<bool> EvaluateComparison(Words words, COMPARISON_RULES rules)
{
    if (words.size() < kComparisonWords)
        return Reject(Msg::MalformedStatement, words[0]);
    const WideString left = TRY(ItemText(words[0]));
    if (words.size() > kComparisonWords && !ErrorFunctionOf(words[0]))
        return Reject(Msg::TextAfterItem, words[2]);
    const OPERATOR* relation = TRY(OperatorOf(words[1]));
    const WideString right = TRY(ItemText(words[2]));
    const ORDER order = CompareConditionItems(left, right, relation->Unsigned, rules);
    return (relation->HoldsFor & order) != 0;
}

Result<bool> EvaluateTestOrComparison(Words words, COMPARISON_RULES rules)
{
    for (const BOOLEAN_FUNCTION& function : kBooleanFunctions) {
        const bool isBare = function.MayStandBare && IsKeyword(words[0], function.Name);
        if (isBare && words.size() == 2)
            return function.Holds(words[1]);
        if (!isBare && !IsCallOf(words[0], function.Name))
            continue;
        if (const std::optional<WideView> parameter = ParameterOf(words[0]))
            return function.Holds(*parameter);
        return Reject(Msg::MalformedStatement, function.NameInMessage);
    }
    return EvaluateComparison(words, rules);
}

} // namespace

Result<bool> EvaluateCondition(Words statement, const char16_t* endWord, COMPARISON_RULES rules)
{
    const bool negated = !statement.empty() && IsKeyword(statement[0], u"not");
    statement = statement.subspan(negated ? 1 : 0);
    if (statement.empty())
        return Reject(Msg::MalformedStatement, endWord);
    const bool holds = TRY(EvaluateTestOrComparison(statement, rules));
    return holds != negated;
}

Result<int64_t> ConvertSignedNumber(WideView text)
{
    TRY(Require(TextIsNumber(text), EFI_INVALID_PARAMETER));
    const bool negative = text.starts_with(u'-');
    const uint64_t magnitude = TRY(ConvertNumberText(text.substr(negative ? 1 : 0)));
    return static_cast<int64_t>(negative ? -magnitude : magnitude);
}

} // namespace shell::level1
