// Routines that work straight on the File protocol behind a shell file handle. Those with out
// parameters are members of the Shell protocol; commands use shell_file.h instead.
#pragma once

#include "base/pool_string.h"
#include "base/result.h"
#include "uefi/protocol/shell.h"

namespace shell {

inline EFI_FILE_PROTOCOL* ShellHandleAsFileProtocol(SHELL_FILE_HANDLE file)
{
    return static_cast<EFI_FILE_PROTOCOL*>(file);
}

inline bool IsDirectory(const EFI_FILE_INFO& info)
{
    return (info.Attribute & EFI_FILE_DIRECTORY) != 0;
}

// A null handle or pointer gives EFI_INVALID_PARAMETER. The caller frees the information.
EFI_FILE_INFO* GetFileInfo(SHELL_FILE_HANDLE file);
EFI_STATUS SetFileInfo(SHELL_FILE_HANDLE file, const EFI_FILE_INFO* info);
EFI_STATUS ReadFile(SHELL_FILE_HANDLE file, size_t* size, void* buffer);
EFI_STATUS WriteFile(SHELL_FILE_HANDLE file, size_t* size, const void* buffer);
EFI_STATUS CloseFileHandle(SHELL_FILE_HANDLE file);
EFI_STATUS DeleteFile(SHELL_FILE_HANDLE file);
EFI_STATUS GetFilePosition(SHELL_FILE_HANDLE file, uint64_t* position);
EFI_STATUS SetFilePosition(SHELL_FILE_HANDLE file, uint64_t position);
EFI_STATUS FlushFile(SHELL_FILE_HANDLE file);
EFI_STATUS FileSizeByInfo(SHELL_FILE_HANDLE file, uint64_t* size);

EFI_STATUS SetFileSizeByInfo(SHELL_FILE_HANDLE file, uint64_t size);

// EFI_NOT_FOUND for a file, EFI_INVALID_PARAMETER when the handle has no information.
EFI_STATUS IsDirectoryByInfo(SHELL_FILE_HANDLE file);

// EFI_NOT_FOUND for a file and for an empty directory.
Result<PoolPtr<EFI_FILE_INFO>> FirstDirectoryEntry(SHELL_FILE_HANDLE directory);

// Reads into the buffer that FirstDirectoryEntry gave, and frees it behind the last entry.
EFI_STATUS NextDirectoryEntry(SHELL_FILE_HANDLE directory, PoolPtr<EFI_FILE_INFO>& entry);

// The path from the volume's root: "\a\b.txt", or "\a\" for a directory.
Result<WideString> FileHandleFullPath(SHELL_FILE_HANDLE file);

} // namespace shell
