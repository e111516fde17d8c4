// The members of the Shell protocol for mappings, directories and the paths of files.
#pragma once

#include "base/device_path.h"
#include "base/pool_string.h"
#include "base/result.h"
#include "shell/support/shell_library.h"

namespace shell {

// Constant results are the shell's; the caller frees the others.
DpView GetDevicePathFromMap(const char16_t* mapping);
const char16_t* GetMapFromDevicePath(DpView* path);
EFI_DEVICE_PATH_PROTOCOL* GetDevicePathFromFilePath(const char16_t* path);
char16_t* GetFilePathFromDevicePath(DpView path);
EFI_STATUS SetMap(DpView path, const char16_t* mapping);
const char16_t* GetCurDir(const char16_t* mapping);
EFI_STATUS SetCurDir(const char16_t* mapping, const char16_t* directory);

// GetDevicePathFromFilePath with a reason: EFI_NOT_FOUND when the path leads to no file system.
Result<DpOwner> LocationOfFile(WideView path);

// A path without a mapping is taken from the current directory; EFI_NOT_FOUND when there is none.
Result<WideString> PathWithMapping(WideView path);

// All names of the device, separated by ';', or only the first. Empty when it has none.
WideString MappingNames(DpView device);
WideString FirstMappingName(DpView device);

// Empty for a node that is no file path.
WideString FileNodeName(DpView node);

} // namespace shell
