// for and endfor: loops over items and over numbers.
//
// `endfor` only goes back to its `for` line, which takes the next value or moves past the loop.
#include "shell/commands/standard/level1/blocks.h"
#include "shell/commands/standard/level1/commands.h"
#include "shell/commands/standard/level1/condition.h"
#include "shell/core/command_line.h"
#include "shell/support/file_list.h"

namespace shell::level1 {
namespace {

constexpr BLOCK_SEARCH kEndforBelow = {DIRECTION::Down, u"for", u"endfor"};
constexpr BLOCK_SEARCH kForAbove = {DIRECTION::Up, u"endfor", u"for"};

constexpr size_t kWordsBeforeSet = 3; // for %a in
constexpr size_t kMaxBoundLength = 6; // without the sign

LOOP_VARIABLE* FindLoopVariable(const SCRIPT_FILE_RECORD& script, WideView name)
{
    for (LOOP_VARIABLE& variable : script.LoopVariables) {
        if (variable.Name == name)
            return &variable;
    }
    return nullptr;
}

EFI_STATUS SetLoopVariable(SCRIPT_FILE_RECORD& script, WideView name, WideString value)
{
    TRY(Allocated(static_cast<bool>(value)));
    if (LOOP_VARIABLE* variable = FindLoopVariable(script, name)) {
        variable->Value = std::move(value);
        return EFI_SUCCESS;
    }
    WideString ownName = TRY(Allocated(WideString(name)));
    return Allocated(script.LoopVariables.Append({std::move(ownName), std::move(value)}));
}

void RemoveLoopVariable(SCRIPT_FILE_RECORD& script, WideView name)
{
    script.LoopVariables.RemoveIf(
        [name](const LOOP_VARIABLE& variable) { return variable.Name == name; });
}

bool IsLoopVariableName(WideView name)
{
    return name.size() == 2 && name[0] == u'%' && CharIsAsciiLetter(name[1]);
}

EFI_STATUS AddItem(FOR_LOOP_STATE& loop, WideView text)
{
    if (text.starts_with(kQuote) && text.ends_with(kQuote))
        text.remove_prefix(1);
    while (text.ends_with(kQuote))
        text.remove_suffix(1);
    WideString item = TRY(Allocated(WideString(text)));
    return Allocated(loop.Items.Append(std::move(item)));
}

// A pattern stands for the files that it matches, or for itself when there are none.
EFI_STATUS AddItemsOf(FOR_LOOP_STATE& loop, WideView word)
{
    if (word.find_first_of(u"*?[]") == WideView::npos)
        return AddItem(loop, word);
    const Result<FileList> files = OpenMatchingFiles(word);
    if (!files)
        return files.Status() == EFI_OUT_OF_RESOURCES ? files.Status() : AddItem(loop, word);
    for (const EFI_SHELL_FILE_INFO& file : *files)
        TRY(AddItem(loop, file.FullName));
    return EFI_SUCCESS;
}

EFI_STATUS ReadItems(FOR_LOOP_STATE& loop, Words set)
{
    for (const char16_t* word : set)
        TRY(AddItemsOf(loop, word));
    return EFI_SUCCESS;
}

bool IsLoopNumberText(WideView text)
{
    text.remove_prefix(text.starts_with(u'-') ? 1 : 0);
    return !text.empty() && text.size() <= kMaxBoundLength && CharIsDecimalDigit(text[0]);
}

Result<int64_t> TakeLoopNumber(WideView& numbers)
{
    const WideView text = TakeField(numbers, u' ');
    numbers = SkipBlanks(numbers);
    TRY(Require(IsLoopNumberText(text), EFI_INVALID_PARAMETER));
    return ConvertSignedNumber(text);
}

// "(start end)" or "(start end step)".
EFI_STATUS ParseRange(FOR_LOOP_STATE& loop, WideView text)
{
    text = TrimBlanks(text);
    TRY(Require(text.starts_with(u'(') && text.ends_with(u')'), EFI_INVALID_PARAMETER));
    WideView numbers = SkipBlanks(text.substr(1, text.size() - 2));
    loop.Current = TRY(TakeLoopNumber(numbers));
    loop.End = TRY(TakeLoopNumber(numbers));
    loop.Step = loop.Current < loop.End ? 1 : -1;
    if (!numbers.empty())
        loop.Step = TRY(TakeLoopNumber(numbers));
    return Require(numbers.empty() && loop.Step != 0, EFI_INVALID_PARAMETER);
}

EFI_STATUS ReadRange(FOR_LOOP_STATE& loop, Words words, size_t lineNumber)
{
    WideString text;
    for (const char16_t* word : words) {
        TRY(Require(text.View().find(u')') == WideView::npos, EFI_INVALID_PARAMETER));
        text.Append(text.IsEmpty() ? u"" : u" ").Append(word);
    }
    TRY(Allocated(static_cast<bool>(text)));
    if (IsError(ParseRange(loop, text)))
        return Reject(Msg::IncorrectArgument, text, lineNumber);
    return EFI_SUCCESS;
}

Result<PoolPtr<FOR_LOOP_STATE>> BeginLoop(const Call& call, const SCRIPT_FILE_RECORD& script)
{
    const Words words = CommandWords();
    if (words.size() <= kWordsBeforeSet)
        return call.TooFewArguments();
    if (!FindPartnerLine(script, kEndforBelow))
        return NoPartner(script, u"EndFor", u"For");
    const WideView variable = words[1];
    const WideView form = words[2];
    if (!IsLoopVariableName(variable))
        return Reject(Msg::IncorrectVariable, variable);

    PoolPtr<FOR_LOOP_STATE> loop = TRY(Allocated(PoolNew<FOR_LOOP_STATE>()));
    loop->VariableName = TRY(Allocated(WideString(variable)));
    loop->RemoveAtEnd = !FindLoopVariable(script, variable);
    const size_t lineNumber = script.CurrentLine->LineNumber;
    if (IsKeyword(form, u"in"))
        TRY(ReadItems(*loop, words.subspan(kWordsBeforeSet)));
    else if (IsKeyword(form, u"run"))
        TRY(ReadRange(*loop, words.subspan(kWordsBeforeSet), lineNumber));
    else
        return Reject(Msg::IncorrectArgument, form, lineNumber);
    return loop;
}

// These two set the loop's variable, and tell whether the body is to run.
Result<bool> TakeNextNumber(SCRIPT_FILE_RECORD& script, FOR_LOOP_STATE& loop, bool firstPass)
{
    if (!firstPass)
        loop.Current += loop.Step;
    TRY(SetLoopVariable(script, loop.VariableName, Format("%Ld", loop.Current)));
    return loop.Step > 0 ? loop.Current <= loop.End : loop.Current >= loop.End;
}

Result<bool> TakeNextItem(SCRIPT_FILE_RECORD& script, FOR_LOOP_STATE& loop, bool firstPass)
{
    if (firstPass)
        loop.Cursor = 0;
    if (loop.Cursor == loop.Items.Size())
        return false;
    TRY(SetLoopVariable(script, loop.VariableName, loop.Items[loop.Cursor++].Clone()));
    return true;
}

void EndLoop(SCRIPT_FILE_RECORD& script)
{
    const PoolPtr<FOR_LOOP_STATE> loop = std::move(script.CurrentLine->Data);
    if (loop->RemoveAtEnd)
        RemoveLoopVariable(script, loop->VariableName);
    MovePast(script, *FindPartnerLine(script, kEndforBelow));
}

// Later passes do not look at the words, in which the variable has been replaced by its value.
EFI_STATUS For(const Call& call)
{
    SCRIPT_FILE_RECORD* script = TRY(RequireScript(call.Name()));
    SCRIPT_LINE_RECORD& line = *script->CurrentLine;
    const bool firstPass = std::exchange(line.Reset, false) || !line.Data;
    if (!line.Data)
        line.Data = TRY(BeginLoop(call, *script));

    const auto takeNext = line.Data->Step != 0 ? TakeNextNumber : TakeNextItem;
    const bool goesOn = TRY(takeNext(*script, *line.Data, firstPass));
    if (!goesOn)
        EndLoop(*script);
    return EFI_SUCCESS;
}

EFI_STATUS Endfor(const Call& call)
{
    SCRIPT_FILE_RECORD* script = TRY(RequireScript(call.Name()));
    if (CommandWords().size() > 1)
        return call.TooManyArguments();
    SCRIPT_LINE_RECORD* start = FindPartnerLine(*script, kForAbove);
    if (!start)
        return NoPartner(*script, u"For", u"EndFor", EFI_NOT_FOUND);
    script->CurrentLine = start;
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kFor = Keyword(u"for", Msg::ForHelp, For);
const COMMAND kEndfor = Keyword(u"endfor", Msg::EndforHelp, Endfor);

} // namespace shell::level1
