#include "shell/core/command_registry.h"

#include "shell/core/builtin_aliases.h"
#include "shell/core/mappings.h"
#include "shell/core/remembered_paths.h"
#include "shell/core/versions.h"
#include "shell/support/collation.h"
#include "shell/support/shell_library.h"

namespace shell {
namespace {

constinit Array<COMMAND_REGISTRY_ENTRY> gCommands;
constinit WideString gProfiles;

// Where the name stands, or would stand.
const COMMAND_REGISTRY_ENTRY* PlaceOf(const char16_t* name)
{
    return std::partition_point(
        gCommands.begin(), gCommands.end(),
        [name](const COMMAND_REGISTRY_ENTRY& entry) { return CompareNames(entry.Name, name) < 0; });
}

const COMMAND_REGISTRY_ENTRY* FindRegisteredCommand(const char16_t* name)
{
    const COMMAND_REGISTRY_ENTRY* place = PlaceOf(name);
    return place != gCommands.end() && NamesEqual(place->Name, name) ? place : nullptr;
}

EFI_STATUS NoteProfile(WideView profile)
{
    if (gProfiles.View().find(profile) != WideView::npos)
        return EFI_SUCCESS;
    const WideString entry =
        TRY(Allocated(Concat(gProfiles.IsEmpty() ? u";" : u"", profile, u";")));
    TRY(Allocated(gProfiles.Reserve(gProfiles.Length() + entry.Length())));
    gProfiles.Append(entry);
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS CommandLibraryConstructor()
{
    return IsError(ChooseUnicodeCollation()) ? EFI_DEVICE_ERROR : EFI_SUCCESS;
}

void CommandLibraryDestructor()
{
    gCommands = {};
    FreeBuiltInAliases();
    RemoveAllMappings();
    FreeRememberedPaths();
    gProfiles = {};
    gCollation = nullptr;
}

EFI_STATUS RegisterShellCommand(const COMMAND_REGISTRY_ENTRY& command, uint32_t requiredLevel,
                                WideView profile)
{
    TRY(Require(requiredLevel <= kShellSupportLevel, EFI_UNSUPPORTED));
    TRY(Require(!IsKnownCommand(command.Name), EFI_ALREADY_STARTED));
    TRY(Allocated(gCommands.Reserve(gCommands.Size() + 1)));
    TRY(NoteProfile(profile));
    return Allocated(gCommands.Insert(PlaceOf(command.Name) - gCommands.begin(), command));
}

bool IsRegisteredCommandName(const char16_t* name)
{
    return FindRegisteredCommand(name) != nullptr;
}

EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* FindDynamicCommand(const char16_t* name)
{
    for (EFI_HANDLE handle : HandlesWith(gShellDynamicCommandProtocolGuid)) {
        auto* command = ProtocolOn<EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL>(handle);
        if (command && command->CommandName && NamesEqual(command->CommandName, name))
            return command;
    }
    return nullptr;
}

Result<COMMAND_RESULT> RunRegisteredCommand(const char16_t* name)
{
    if (const COMMAND_REGISTRY_ENTRY* command = FindRegisteredCommand(name))
        return COMMAND_RESULT{command->Handler(*command), command->CanAffectLastError};
    auto* command = TRY(Require(FindDynamicCommand(name), EFI_NOT_FOUND));
    return COMMAND_RESULT{command->Handler(command, gSystemTable, gShellParameters, gShellProtocol),
                          true};
}

WideString CommandHelpText(const char16_t* name)
{
    if (const COMMAND_REGISTRY_ENTRY* command = FindRegisteredCommand(name))
        return FetchHiiString(command->Help);
    EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* command = FindDynamicCommand(name);
    return WideString::Adopt(command ? command->GetHelp(command, "en") : nullptr);
}

std::span<const COMMAND_REGISTRY_ENTRY> RegisteredCommandList()
{
    return gCommands.Span();
}

const char16_t* RegisteredProfiles()
{
    return gProfiles.CStr();
}

} // namespace shell
