// Shell Dynamic Command: a shell command that another image serves.
#pragma once

#include "uefi/protocol/shell_parameters.h"
#include "uefi/system_table.h"

inline constexpr EFI_GUID gShellDynamicCommandProtocolGuid =
    "3c7200e9-005f-4ea4-87de-a3dfac8a27c3"_guid;

struct EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gShellDynamicCommandProtocolGuid;
    using SELF = EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL;

    const char16_t* CommandName;
    SHELL_COMMAND_STATUS(*Handler)
    (SELF* self, EFI_SYSTEM_TABLE* systemTable, EFI_SHELL_PARAMETERS_PROTOCOL* parameters,
     EFI_SHELL_PROTOCOL* shell);
    char16_t* (*GetHelp)(SELF* self, const char* language);
};
static_assert(sizeof(EFI_SHELL_DYNAMIC_COMMAND_PROTOCOL) == 24);
