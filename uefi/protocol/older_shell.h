// The two interfaces of shells that predate the Shell protocol. No standard lays them out, so only
// what identifies such a shell and the command's arguments are declared.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gOlderShellEnvironmentGuid = "47c7b221-c42a-11d2-8e57-00a0c969723b"_guid;
inline constexpr EFI_GUID gOlderShellInterfaceGuid = "47c7b223-c42a-11d2-8e57-00a0c969723b"_guid;
inline constexpr EFI_GUID gOlderShellVersion2Guid = "d2c18636-40e5-4eb5-a31b-36695fd42c87"_guid;

struct OLDER_SHELL_ENVIRONMENT {
    static constexpr const EFI_GUID& kGuid = gOlderShellEnvironmentGuid;

    void* NotUsed[12];
    EFI_GUID VersionMark;
};
static_assert(offsetof(OLDER_SHELL_ENVIRONMENT, VersionMark) == 96);

struct OLDER_SHELL_INTERFACE {
    static constexpr const EFI_GUID& kGuid = gOlderShellInterfaceGuid;

    void* NotUsed[2];
    char16_t** Argv;
    size_t Argc;
};
static_assert(offsetof(OLDER_SHELL_INTERFACE, Argv) == 16);
