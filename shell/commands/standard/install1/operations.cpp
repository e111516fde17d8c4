// The operations of bcfg on whole options and on their order.
#include "base/byte_reader.h"
#include "base/dxe/variable.h"
#include "shell/commands/standard/install1/option_path.h"
#include "shell/support/hex_dump.h"

namespace shell::install1 {
namespace {

constexpr size_t kDataIndent = 2;

EFI_STATUS DumpOption(const Call& call, const BCFG_REQUEST& request, size_t position)
{
    const boot::LoadOptionVariableName variable = request.NameAt(position);
    const char16_t* name = variable;
    const Result<PoolArray<uint8_t>> contents = ReadGlobalVariableAlloc(name);
    if (contents.Status() == EFI_OUT_OF_RESOURCES)
        return call.OutOfMemory();
    if (!contents)
        return call.Refuse(Msg::CannotRead, name);
    const std::optional<boot::LOAD_OPTION_VIEW> option = boot::SplitLoadOptionVariable(*contents);
    if (!option)
        return call.Refuse(Msg::VariableCorrupt, name);
    const WideString path = option->FilePath ? DpToText(option->FilePath, true) : WideString();
    if (!path)
        return call.OutOfMemory();

    const Bytes data = option->OptionalData;
    PrintData(Msg::Option, position, name, option->Description, path, data.empty() ? u'N' : u'Y');
    if (call.FlagPresent(u"-v"))
        HexDumpToConsole(kDataIndent, 0, data);
    return EFI_SUCCESS;
}

// An option that is stored but not listed keeps its number too.
std::optional<uint16_t> FindUnusedNumber(const BCFG_REQUEST& request)
{
    const boot::OptionOrder& order = request.Order;
    for (uint16_t number = 0; number < UINT16_MAX; number++) {
        if (std::find(order.begin(), order.end(), number) == order.end() &&
            VariableIsAbsent(boot::LoadOptionVariableName(request.Target.Kind, number)))
            return number;
    }
    return std::nullopt;
}

EFI_STATUS WriteOrder(const Call& call, const BCFG_REQUEST& request)
{
    if (IsError(boot::WriteOptionOrder(request.Target.Kind, request.Order)))
        return call.Refuse(Msg::CannotWrite, request.Target.OrderName);
    return EFI_SUCCESS;
}

} // namespace

bool VariableIsAbsent(const char16_t* name)
{
    return ReadGlobalVariableAlloc(name).Status() == EFI_NOT_FOUND;
}

EFI_STATUS DumpOptions(const Call& call, BCFG_REQUEST& request)
{
    if (request.Order.IsEmpty())
        Print(Msg::NoOptions);
    EFI_STATUS status = EFI_SUCCESS;
    for (size_t position = 0; position < request.Order.Size(); position++) {
        if (IsError(DumpOption(call, request, position)))
            status = EFI_INVALID_PARAMETER;
    }
    return status;
}

EFI_STATUS AddOption(const Call& call, BCFG_REQUEST& request)
{
    DpOwner path = TRY(PathForOption(call, request, OPTION_EDIT::Add));
    const std::optional<uint16_t> number = FindUnusedNumber(request);
    if (!number)
        return call.Refuse(Msg::NoFreeNumber);
    Print(Msg::ChosenNumber, *number);

    const size_t position = std::min(request.Position, request.Order.Size());
    if (!request.Order.Insert(position, *number))
        return call.OutOfMemory();
    const boot::LoadOptionVariableName variable = request.NameAt(position);
    const char16_t* name = variable;
    if (!path)
        return call.Fail(EFI_UNSUPPORTED, Msg::CannotSet, name);
    if (IsError(boot::WriteLoadOptionVariable({.OptionNumber = *number,
                                               .OptionKind = request.Target.Kind,
                                               .Attributes = LOAD_OPTION_ACTIVE,
                                               .Description = WideString(request.Description),
                                               .FilePath = std::move(path)})))
        return call.Refuse(Msg::CannotSet, name);

    const EFI_STATUS status = WriteOrder(call, request);
    if (IsError(status))
        DeleteVariable(name, gGlobalVariableGuid);
    else
        Print("bcfg: Add %s as %x\r\n", name, position);
    return status;
}

EFI_STATUS RemoveOption(const Call& call, BCFG_REQUEST& request)
{
    const boot::LoadOptionVariableName variable = request.NameAt(request.Position);
    const char16_t* name = variable;
    const EFI_STATUS status = DeleteVariable(name, gGlobalVariableGuid);
    if (IsError(status) && status != EFI_NOT_FOUND)
        return call.Refuse(Msg::CannotWrite, name);
    request.Order.Remove(request.Position);
    return WriteOrder(call, request);
}

EFI_STATUS MoveOption(const Call& call, BCFG_REQUEST& request)
{
    uint16_t* from = &request.Order[request.Position];
    uint16_t* to = &request.Order[request.NewPosition];
    if (from < to)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    return WriteOrder(call, request);
}

// On the stored bytes, since a record holds only the first of an option's paths.
EFI_STATUS Redescribe(const char16_t* name, const char16_t* description)
{
    const PoolArray<uint8_t> old = TRY(ReadGlobalVariableAlloc(name));
    ByteReader reader(old);
    const Bytes header =
        TRY(Require(reader.ReadBytes(sizeof(EFI_LOAD_OPTION)), EFI_VOLUME_CORRUPTED));
    TRY(Require(reader.ReadText<char16_t>(), EFI_VOLUME_CORRUPTED));

    Array<uint8_t> contents;
    TRY(Allocated(contents.AppendAll(header) &&
                  contents.AppendAll(BytesAt(description, WideSize(description))) &&
                  contents.AppendAll(reader.Rest())));
    return WriteVariable(name, gGlobalVariableGuid, kNonVolatile, contents);
}

EFI_STATUS ModifyOption(const Call& call, BCFG_REQUEST& request)
{
    const bool changesPath = request.Source != PATH_SOURCE::None;
    DpOwner path;
    if (changesPath)
        path = TRY(PathForOption(call, request, OPTION_EDIT::Modify));

    const boot::LoadOptionVariableName variable = request.NameAt(request.Position);
    const char16_t* name = variable;
    Result<boot::LOAD_OPTION_RECORD> option = boot::LoadOptionFromGlobalVariable(name);
    if (!option) {
        Print(Msg::NoOptions);
        return EFI_NOT_FOUND;
    }
    if (changesPath && !path)
        return call.TooManyArguments();

    if (changesPath)
        option->FilePath = std::move(path);
    if (IsError(changesPath ? boot::WriteLoadOptionVariable(*option)
                            : Redescribe(name, request.Description)))
        return call.Refuse(Msg::CannotSet, name);
    return EFI_SUCCESS;
}

} // namespace shell::install1
