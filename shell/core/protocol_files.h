// The members of the Shell protocol that open, close and delete files.
//
// Besides paths they know the names ">i", ">o" and ">e" for the standard streams, "NUL" and "NULL",
// and ">v" in front of a shell variable's name.
#pragma once

#include "uefi/protocol/shell.h"

namespace shell {

EFI_STATUS OpenFileByName(const char16_t* name, SHELL_FILE_HANDLE* file, uint64_t openMode);
EFI_STATUS CreateFile(const char16_t* name, uint64_t attributes, SHELL_FILE_HANDLE* file);
EFI_STATUS OpenRoot(const EFI_DEVICE_PATH_PROTOCOL* path, SHELL_FILE_HANDLE* root);
EFI_STATUS OpenRootByHandle(EFI_HANDLE device, SHELL_FILE_HANDLE* root);

// The standard input stays open: it belongs to its pipe or redirection.
EFI_STATUS CloseFile(SHELL_FILE_HANDLE file);
EFI_STATUS CloseAndDeleteFile(SHELL_FILE_HANDLE file);

// A missing file is no error.
EFI_STATUS DeleteFileByName(const char16_t* name);

bool IsNulDeviceName(const char16_t* name);

} // namespace shell
