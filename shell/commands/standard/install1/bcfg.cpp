// bcfg: lists and edits the boot and driver options. This file reads its command line.
#include "shell/commands/standard/install1/bcfg.h"

#include "shell/support/collation.h"
#include "shell/support/number_text.h"

namespace shell::install1 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-v"}, {u"-opt", OptionKindRestOfLine}};

constexpr BCFG_TARGET kTargets[] = {
    {u"boot", boot::OptionKindBoot, u"BootOrder"},
    {u"driver", boot::OptionKindDriver, u"DriverOrder"},
};

enum OPERAND : uint8_t { Nothing, Place, Position, NewPosition, File, Handle, Description };

struct BCFG_OPERATION {
    const char16_t* Word;
    EFI_STATUS (*Run)(const Call& call, BCFG_REQUEST& request);
    OPERAND Operands[3] = {};
    PATH_SOURCE Source = PATH_SOURCE::None;
};

constexpr BCFG_OPERATION kOperations[] = {
    {u"dump", DumpOptions},
    {u"add", AddOption, {Place, File, Description}, PATH_SOURCE::File},
    {u"addp", AddOption, {Place, File, Description}, PATH_SOURCE::FileOnPartition},
    {u"addh", AddOption, {Place, Handle, Description}, PATH_SOURCE::Handle},
    {u"rm", RemoveOption, {Position}},
    {u"mv", MoveOption, {Position, NewPosition}},
    {u"mod", ModifyOption, {Position, Description}},
    {u"modf", ModifyOption, {Position, File}, PATH_SOURCE::File},
    {u"modp", ModifyOption, {Position, File}, PATH_SOURCE::FileOnPartition},
    {u"modh", ModifyOption, {Position, Handle}, PATH_SOURCE::Handle},
};

template <typename ROW, size_t Count>
const ROW* RowOfWord(const ROW (&table)[Count], const char16_t* word)
{
    for (const ROW& row : table) {
        if (NamesEqual(row.Word, word))
            return &row;
    }
    return nullptr;
}

Result<uint64_t> ReadNumber(const Call& call, WideView word)
{
    const Result<uint64_t> number = ConvertNumberText(word, {.Hex = true});
    return number && !word.starts_with(u'-') ? number : call.InvalidArgument(word);
}

EFI_STATUS ReadOperand(const Call& call, OPERAND operand, const char16_t* word,
                       BCFG_REQUEST& request)
{
    const size_t count = request.Order.Size();
    bool isInRange = true;
    switch (operand) {
    case Place:
    case Position:
        request.Position = TRY(ReadNumber(call, word));
        isInRange = operand == Place || request.Position < count;
        break;
    case NewPosition:
        request.NewPosition = TRY(ReadNumber(call, word));
        isInRange = request.NewPosition < count && request.NewPosition != request.Position;
        break;
    case Handle:
        request.HandleNumber = TRY(ReadNumber(call, word));
        break;
    case File:
        request.FileName = word;
        break;
    default:
        request.Description = word;
    }
    return isInRange ? EFI_SUCCESS : call.Refuse(Msg::PositionTooLarge, count);
}

// Takes an operation and its operands off the front of `words`.
Result<const BCFG_OPERATION*> TakeOperation(const Call& call, Words& words, BCFG_REQUEST& request)
{
    const BCFG_OPERATION* operation = RowOfWord(kOperations, words[0]);
    const bool isDump = operation && operation->Run == DumpOptions;
    if (isDump && words.size() > 1)
        return call.TooManyArguments();
    if (!isDump && call.FlagPresent(u"-v"))
        return call.InvalidArgument(u"-v (without dump)");
    if (!operation)
        return call.InvalidArgument(words[0]);

    const OPERAND* operands = operation->Operands;
    const size_t count = std::find(operands, std::end(operation->Operands), Nothing) - operands;
    if (words.size() <= count)
        return call.TooFewArguments();
    for (size_t i = 0; i < count; i++)
        TRY(ReadOperand(call, operands[i], words[1 + i], request));
    request.Source = operation->Source;
    words = words.subspan(1 + count);
    return operation;
}

EFI_STATUS Bcfg(const Call& call)
{
    const char16_t* optionText = TRY(call.CheckedFlagValue(u"-opt"));
    TRY(call.ExpectOperands(optionText ? 1 : 2, kAnyNumber));
    const BCFG_TARGET* target = RowOfWord(kTargets, call.Operand(0));
    if (!target)
        return call.Refuse(Msg::NoTarget);
    Result<boot::OptionOrder> order = boot::ReadOptionOrder(target->Kind);
    if (!order)
        return call.Fail(order.Status(), Msg::CannotRead, target->OrderName);

    // Of several operations only the last is carried out.
    BCFG_REQUEST request = {*target, std::move(*order)};
    auto* run = ApplyOptionText;
    for (Words words = call.Operands().subspan(1); !words.empty();) {
        const BCFG_OPERATION* operation = TRY(TakeOperation(call, words, request));
        run = operation->Run;
    }
    return run(call, request);
}

} // namespace

const COMMAND kBcfg = {
    .Name = u"bcfg",
    .Help = Msg::BcfgHelp,
    .Options = kOptions,
    .CanAffectLastError = false,
    .Run = Bcfg,
};

} // namespace shell::install1
