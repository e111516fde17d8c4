#include "bootmanager/options/option_order.h"

#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "base/sort.h"

namespace boot {
namespace {

constexpr const char16_t* kOrderNames[] = {u"DriverOrder", u"SysPrepOrder", u"BootOrder"};

bool HasOrder(LOAD_OPTION_KIND kind)
{
    return kind < std::size(kOrderNames);
}

EFI_STATUS RemoveFromOptionOrder(LOAD_OPTION_KIND kind, uint16_t number)
{
    OptionOrder order = TRY(ReadOptionOrder(kind));
    const uint16_t* listed = std::find(order.begin(), order.end(), number);
    if (listed == order.end())
        return EFI_SUCCESS;
    order.Remove(listed - order.begin());
    return WriteOptionOrder(kind, order);
}

// The variables' names, in the order in which the options count.
Result<OptionOrder> ListOptions(LOAD_OPTION_KIND kind)
{
    if (kind != OptionKindPlatformRecovery)
        return ReadOptionOrder(kind);

    const Array<VARIABLE_NAME> variables = TRY(ListVariables(&gGlobalVariableGuid));
    OptionOrder numbers;
    for (const VARIABLE_NAME& variable : variables) {
        if (const auto name = ParseLoadOptionName(variable.Name); name && name->Kind == kind)
            TRY(Allocated(numbers.Append(name->Number)));
    }
    SortElements(numbers, std::minus<int>());
    return numbers;
}

} // namespace

Result<OptionOrder> ReadOptionOrder(LOAD_OPTION_KIND kind)
{
    TRY(Require(HasOrder(kind), EFI_INVALID_PARAMETER));
    auto stored = ReadGlobalVariableAlloc(kOrderNames[kind]);
    if (stored.Status() == EFI_NOT_FOUND)
        return OptionOrder();
    TRY(stored.Status());
    const size_t count = stored->Size() / sizeof(uint16_t);
    return OptionOrder::Adopt(reinterpret_cast<uint16_t*>(stored->Release()), count);
}

EFI_STATUS WriteOptionOrder(LOAD_OPTION_KIND kind, std::span<const uint16_t> order)
{
    TRY(Require(HasOrder(kind), EFI_INVALID_PARAMETER));
    const EFI_STATUS status =
        WriteVariable(kOrderNames[kind], gGlobalVariableGuid, kNonVolatile, BytesOf(order));
    return order.empty() && status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

Result<uint16_t> ReadBootNext()
{
    const PoolArray<uint8_t> stored = TRY(ReadGlobalVariableAlloc(u"BootNext"));
    TRY(Require(stored.Size() == sizeof(uint16_t), EFI_NOT_FOUND));
    return *ReadAt<uint16_t>(stored);
}

Result<uint16_t> FindFreeOptionNumber(LOAD_OPTION_KIND kind)
{
    OptionOrder taken = TRY(ReadOptionOrder(kind));
    if (const Result<uint16_t> next = kind == OptionKindBoot ? ReadBootNext() : EFI_NOT_FOUND)
        TRY(Allocated(taken.Append(*next)));
    else if (next.Status() != EFI_NOT_FOUND)
        return next.Status();

    SortElements(taken, std::minus<int>());
    size_t number = 0;
    for (const uint16_t used : taken)
        number += used == number ? 1 : 0;
    TRY(Allocated(number < kUnassignedNumber));
    return static_cast<uint16_t>(number);
}

EFI_STATUS AddLoadOptionToOrder(LOAD_OPTION_RECORD& option, size_t position)
{
    const LOAD_OPTION_KIND kind = option.OptionKind;
    TRY(Require(option.OptionNumber <= kUnassignedNumber, EFI_INVALID_PARAMETER));
    OptionOrder order = TRY(ReadOptionOrder(kind));
    if (option.OptionNumber == kUnassignedNumber)
        option.OptionNumber = TRY(FindFreeOptionNumber(kind));
    const auto number = static_cast<uint16_t>(option.OptionNumber);
    TRY(Require(std::find(order.begin(), order.end(), number) == order.end(), EFI_ALREADY_STARTED));
    TRY(Allocated(order.Insert(std::min(position, order.Size()), number)));

    // The option first, so that not even a power cut leaves the order naming what is not there.
    TRY(WriteLoadOptionVariable(option));
    const EFI_STATUS status = WriteOptionOrder(kind, order);
    if (IsError(status))
        DeleteVariable(LoadOptionVariableName(kind, number), gGlobalVariableGuid);
    return status;
}

EFI_STATUS RemoveLoadOption(size_t number, LOAD_OPTION_KIND kind)
{
    TRY(Require(kind <= OptionKindPlatformRecovery && number < kUnassignedNumber,
                EFI_INVALID_PARAMETER));
    if (HasOrder(kind))
        TRY(RemoveFromOptionOrder(kind, static_cast<uint16_t>(number)));
    return DeleteVariable(LoadOptionVariableName(kind, number), gGlobalVariableGuid);
}

Result<LoadOptions> ReadAllLoadOptions(LOAD_OPTION_KIND kind)
{
    const OptionOrder numbers = TRY(ListOptions(kind));
    LoadOptions options;
    for (const uint16_t number : numbers) {
        Result<LOAD_OPTION_RECORD> option =
            LoadOptionFromGlobalVariable(LoadOptionVariableName(kind, number));
        if (option)
            TRY(Allocated(options.Append(std::move(*option))));
        else if (option.Status() != EFI_NOT_FOUND && option.Status() != EFI_INVALID_PARAMETER)
            return option.Status();
        else if (HasOrder(kind))
            RemoveLoadOption(number, kind);
    }
    return options;
}

} // namespace boot
