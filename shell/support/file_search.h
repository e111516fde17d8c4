// What a name stands for, and finding a file along the current directory and "path".
#pragma once

#include "base/pool_string.h"

namespace shell {

// EFI_SUCCESS for yes, EFI_NOT_FOUND for the other kind, or the failure to open it. A known
// mapping's root is a directory even when its volume does not open.
EFI_STATUS NameIsFile(WideView name);
EFI_STATUS NameIsDirectory(WideView name);
EFI_STATUS NameIsFileOnPath(WideView name);

// Whether something stands in front of the extension, which compares without regard to case.
inline bool HasExtension(WideView name, WideView extension)
{
    return name.size() > extension.size() &&
           WideCompareUpper(name.substr(name.size() - extension.size()), extension) == 0;
}

// Missing when there is no such file.
WideString SearchFileAlongPath(WideView name);

// Tries the name as it is, then with each of the extensions, such as ".NSH;.EFI".
WideString SearchFileWithExtensions(WideView name, WideView extensions);

// EFI_NOT_FOUND when nothing has the name; any other answer names something, or a failure.
EFI_STATUS NameIsTaken(WideView name);

// What follows the last '\' or ':', or all of it.
WideView LastElementOf(WideView name);

// The name is no pattern. Gives the failure to open or to delete it.
EFI_STATUS RemoveFileByName(WideView name);

} // namespace shell
