// Shell Parameters: the arguments and standard streams of an image that a shell started.
#pragma once

#include "uefi/protocol/shell.h"

inline constexpr EFI_GUID gShellParametersProtocolGuid =
    "752f3136-4e16-4fdc-a22a-e5f46812f4ca"_guid;

struct EFI_SHELL_PARAMETERS_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gShellParametersProtocolGuid;

    char16_t** Argv;
    size_t Argc;
    SHELL_FILE_HANDLE StdIn;
    SHELL_FILE_HANDLE StdOut;
    SHELL_FILE_HANDLE StdErr;
};
static_assert(sizeof(EFI_SHELL_PARAMETERS_PROTOCOL) == 40);
