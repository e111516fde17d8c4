// The members of the Shell protocol that make, prune and free lists of files.
#pragma once

#include "uefi/protocol/shell.h"

namespace shell {

// These two add to a list. The names in the current directory's own path are never patterns, so
// that files can be found from within "a[1]".
EFI_STATUS FindFiles(const char16_t* pattern, EFI_SHELL_FILE_INFO** list);
EFI_STATUS OpenFileList(char16_t* path, uint64_t openMode, EFI_SHELL_FILE_INFO** list);

EFI_STATUS FindFilesInDir(SHELL_FILE_HANDLE directory, EFI_SHELL_FILE_INFO** list);
EFI_STATUS RemoveDupInFileList(EFI_SHELL_FILE_INFO** list);
EFI_STATUS FreeFileList(EFI_SHELL_FILE_INFO** list);

} // namespace shell
