// What the explorer lists: the volumes, or the contents of one directory.
#pragma once

#include "base/dxe/file.h"

namespace explorer {

// A file or directory of a file system.
struct FILE_CONTEXT {
    EFI_HANDLE Device = nullptr;
    WideString FileName; // from the volume's root
    bool IsDir = true;

    DpOwner Path() const { return FileName ? DpForFileName(Device, FileName.CStr()) : nullptr; }
};

struct FILE_MENU_ENTRY {
    WideString DisplayText;
    FILE_CONTEXT Context;
};

struct FILE_MENU {
    FILE_CONTEXT Directory; // without a device for the list of volumes
    Array<FILE_MENU_ENTRY> Entries;
};

// Those that cannot be opened are left out.
Result<FILE_MENU> FileExplorerFindVolumes();

// Directories first. Of the files, those without an extension, or with one that is a part of
// `filter` in either case; all of them for a null filter.
Result<FILE_MENU> FileExplorerFindFiles(const FILE_CONTEXT& directory, const char16_t* filter);

// EFI_UNSUPPORTED unless only file nodes follow the file system.
Result<FILE_CONTEXT> DirectoryOfPath(DpView path);

// Resolves "." and "..", but not as the last element.
WideString JoinAndCleanPath(WideView directory, WideView name);

} // namespace explorer
