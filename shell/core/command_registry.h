// The shell's commands: those that its command sets register, and those that other images serve.
#pragma once

#include "base/hii/strings.h"
#include "base/pool_string.h"
#include "base/result.h"
#include "uefi/protocol/shell_dynamic_command.h"

namespace shell {

struct COMMAND;
struct COMMAND_SET;
struct COMMAND_REGISTRY_ENTRY;

// The arguments are in the shell's Shell Parameters record.
using SHELL_COMMAND_HANDLER = SHELL_COMMAND_STATUS (*)(const COMMAND_REGISTRY_ENTRY& entry);

struct COMMAND_REGISTRY_ENTRY {
    const char16_t* Name; // static
    SHELL_COMMAND_HANDLER Handler;
    const char16_t* ManFileName;
    bool CanAffectLastError;
    STRING_REF Help;

    // For the handler.
    const COMMAND_SET* Set;
    const COMMAND* Command;
};

struct COMMAND_RESULT {
    SHELL_COMMAND_STATUS Status;
    bool CanAffectLastError; // a dynamic command always can
};

// EFI_DEVICE_ERROR without a collation protocol.
EFI_STATUS CommandLibraryConstructor();

// Frees the commands, the built-in aliases, the mappings and the remembered paths.
void CommandLibraryDestructor();

// EFI_UNSUPPORTED above the support level, EFI_ALREADY_STARTED for a name that is known.
EFI_STATUS RegisterShellCommand(const COMMAND_REGISTRY_ENTRY& command, uint32_t requiredLevel,
                                WideView profile);

// Names compare without regard to case.
bool IsRegisteredCommandName(const char16_t* name);
EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL* FindDynamicCommand(const char16_t* name);

inline bool IsDynamicCommand(const char16_t* name)
{
    return FindDynamicCommand(name) != nullptr;
}

inline bool IsKnownCommand(const char16_t* name)
{
    return IsRegisteredCommandName(name) || IsDynamicCommand(name);
}

// Runs a command of either kind; else EFI_NOT_FOUND.
Result<COMMAND_RESULT> RunRegisteredCommand(const char16_t* name);

// Missing when there is none.
WideString CommandHelpText(const char16_t* name);

// In the order of their names.
std::span<const COMMAND_REGISTRY_ENTRY> RegisteredCommandList();

// ";Driver1;Debug1;", or an empty text.
const char16_t* RegisteredProfiles();

} // namespace shell
