// set: shows, sets and deletes shell variables.
#include "shell/commands/standard/level2/commands.h"

namespace shell::level2 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-d", OptionKindValue}, {u"-v"}};

EFI_STATUS Delete(const Call& call)
{
    TRY(call.ExpectOperands(0, 0));
    const char16_t* name = call.FlagValue(u"-d");
    if (!name)
        return call.Refuse(Msg::MissingValue, u"-d");
    if (IsError(WriteShellVariable(name, u"", call.FlagPresent(u"-v"))))
        return call.Fail(EFI_DEVICE_ERROR, Msg::VariableNotDeleted, name);
    return EFI_SUCCESS;
}

void Show(const Call& call, const char16_t* name)
{
    if (const char16_t* value = ReadShellVariable(name))
        PrintData(Msg::VariableLine, name, value);
    else
        call.Report(Msg::VariableNotDefined, name);
}

void ListShellVariables(const Call& call)
{
    const char16_t* name = gShellProtocol->GetEnv(nullptr);
    for (; name && *name != 0; name += WideLength(name) + 1)
        Show(call, name);
}

EFI_STATUS Set(const Call& call)
{
    if (call.FlagPresent(u"-d"))
        return Delete(call);
    const char16_t* name = call.Operand(0);
    if (const char16_t* value = call.Operand(1)) {
        const EFI_STATUS status = WriteShellVariable(name, value, call.FlagPresent(u"-v"));
        return IsError(status) ? call.Fail(status, Msg::VariableNotSet, name) : EFI_SUCCESS;
    }
    if (name)
        Show(call, name);
    else
        ListShellVariables(call);
    return EFI_SUCCESS;
}

} // namespace

const COMMAND kSetVariable = {
    .Name = u"set",
    .Help = Msg::SetHelp,
    .Options = kOptions,
    .MostOperands = 2,
    .CanAffectLastError = false,
    .Run = Set,
};

} // namespace shell::level2
