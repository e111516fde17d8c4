#include "shell/commands/frame/command.h"

#include "shell/core/command_registry.h"
#include "shell/core/versions.h"

namespace shell {
namespace {

// Bits 0 to 3: Driver1, Debug1, Install1 and network1.
constexpr uint8_t kShellProfileMask = 0xFF;

bool IsBuiltIn(const COMMAND_SET& set)
{
    return set.SupportLevel <= kShellSupportLevel &&
           (kShellProfileMask & set.ProfileBit) == set.ProfileBit;
}

EFI_STATUS ParseAndRun(const COMMAND_SET& set, const COMMAND& command)
{
    TRY(RebindShellLibrary());
    const Call bare(set, command.Name);
    if (command.Precondition)
        TRY(command.Precondition(bare));
    if (command.ReadsOwnWords)
        return command.Run(bare);

    const char16_t* problem = nullptr;
    Result<ParsedArguments> parsed =
        ParseCommandArguments(command.Options, command.Rules, &problem);
    if (!parsed)
        return problem ? bare.UnknownFlag(problem) : bare.OutOfMemory();

    const Call call(set, command.Name, std::move(*parsed));
    if (call.FlagPresent(u"-?") && !command.IgnoresHelpFlag)
        return EFI_SUCCESS;
    TRY(call.ExpectOperands(command.FewestOperands, command.MostOperands));
    return command.Run(call);
}

SHELL_COMMAND_STATUS HandleCommand(const COMMAND_REGISTRY_ENTRY& entry)
{
    const EFI_STATUS status = ParseAndRun(*entry.Set, *entry.Command);
    return IsError(status) ? ToCommandStatus(status) : SHELL_SUCCESS;
}

} // namespace

EFI_STATUS Call::ExpectOperands(size_t fewest, size_t most) const
{
    if (Operands().size() > most)
        return TooManyArguments();
    return Operands().size() < fewest ? TooFewArguments() : EFI_SUCCESS;
}

EFI_STATUS Call::TooManyArguments() const
{
    return Refuse(Common(set_.Messages.TooManyArguments));
}

EFI_STATUS Call::TooFewArguments() const
{
    return Refuse(Common(set_.Messages.TooFewArguments));
}

EFI_STATUS Call::InvalidArgument(AnyText argument) const
{
    return Refuse(Common(set_.Messages.InvalidArgument), argument);
}

EFI_STATUS Call::UnknownFlag(AnyText flag) const
{
    return Refuse(Common(set_.Messages.UnknownFlag), flag);
}

EFI_STATUS Call::OutOfMemory() const
{
    return Fail(EFI_OUT_OF_RESOURCES, Common(set_.Messages.OutOfMemory));
}

Result<const char16_t*> Call::CheckedFlagValue(const char16_t* flag) const
{
    const char16_t* value = FlagValue(flag);
    if (!value && FlagPresent(flag))
        return Refuse(Common(set_.Messages.MissingValue), flag);
    return value;
}

EFI_STATUS InitCommandSet(const COMMAND_SET& set)
{
    if (!IsBuiltIn(set))
        return EFI_SUCCESS;
    // Two sets may share one table, as they share a command.
    if (!set.Strings.Handle)
        set.Strings.Handle =
            RegisterHiiPackageList(set.PackageListGuid, gImageHandle, {set.Strings.Packages});
    TRY(Require(set.Strings.Handle, EFI_DEVICE_ERROR));

    for (const COMMAND* command : set.Commands) {
        const COMMAND_REGISTRY_ENTRY entry = {
            .Name = command->Name,
            .Handler = HandleCommand,
            .ManFileName = set.ManFileName,
            .CanAffectLastError = command->CanAffectLastError,
            .Help = {set.Strings.Handle, command->Help.Id},
            .Set = &set,
            .Command = command,
        };
        RegisterShellCommand(entry, set.SupportLevel, set.Profile);
    }
    for (const BUILTIN_ALIAS_ENTRY& alias : set.Aliases)
        RegisterBuiltInAlias(alias.Command, alias.Alias);
    return EFI_SUCCESS;
}

void FreeCommandSet(const COMMAND_SET& set)
{
    if (set.Strings.Handle)
        UnregisterHiiPackageList(std::exchange(set.Strings.Handle, nullptr));
}

} // namespace shell
