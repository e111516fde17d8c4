// alias: shows, defines and deletes aliases.
#include "shell/commands/standard/level3/commands.h"

namespace shell::level3 {
namespace {

constexpr OPTION_TABLE_ROW kOptions[] = {{u"-v"}, {u"-d", OptionKindValue}};

// Without an alias it deletes the one that `command` names.
EFI_STATUS SetAliasChecked(const Call& call, const char16_t* command, const char16_t* alias,
                           bool isVolatile)
{
    const EFI_STATUS status = gShellProtocol->SetAlias(command, alias, true, isVolatile);
    if (status == EFI_ACCESS_DENIED)
        return call.Fail(status, Msg::AccessDenied);
    if (status == EFI_NOT_FOUND)
        return call.Fail(status, Msg::DoesNotExist, command);
    return IsError(status) ? call.Fail(EFI_DEVICE_ERROR, Msg::Status, status) : EFI_SUCCESS;
}

EFI_STATUS PrintOneAlias(const Call& call, const char16_t* alias)
{
    bool isVolatile = false;
    const char16_t* command = gShellProtocol->GetAlias(alias, &isVolatile);
    if (!command)
        return call.InvalidArgument(alias);
    Print(Msg::AliasLine, isVolatile && !IsBuiltInAlias(alias) ? u'*' : u' ', alias, command);
    return EFI_SUCCESS;
}

EFI_STATUS PrintAllAliases(const Call& call)
{
    for (WideView names = ViewOf(gShellProtocol->GetAlias(nullptr, nullptr)); !names.empty();) {
        const WideString name = TRY(Allocated(WideString(TakeField(names, u';'))));
        PrintOneAlias(call, name.CStr());
    }
    return EFI_SUCCESS;
}

EFI_STATUS Define(const Call& call)
{
    TRY(call.ExpectOperands(2, 2));
    WideView text = call.Operand(1);
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"')
        text = text.substr(1, text.size() - 2);
    const WideString command = TRY(Allocated(WideString(text)));
    return SetAliasChecked(call, command.CStr(), call.Operand(0), call.FlagPresent(u"-v"));
}

EFI_STATUS Delete(const Call& call)
{
    if (call.FlagPresent(u"-v") || !call.Operands().empty())
        return call.TooManyArguments();
    const char16_t* alias = call.FlagValue(u"-d");
    return alias ? SetAliasChecked(call, alias, nullptr, false) : call.TooFewArguments();
}

EFI_STATUS Alias(const Call& call)
{
    if (call.FlagPresent(u"-d"))
        return Delete(call);
    if (call.FlagPresent(u"-v") || call.Operands().size() > 1)
        return Define(call);
    return call.Operand(0) ? PrintOneAlias(call, call.Operand(0)) : PrintAllAliases(call);
}

} // namespace

const COMMAND kAlias = {
    .Name = u"alias",
    .Help = Msg::AliasHelp,
    .Options = kOptions,
    .IgnoresHelpFlag = true,
    .Run = Alias,
};

} // namespace shell::level3
