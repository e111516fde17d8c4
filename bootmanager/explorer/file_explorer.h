// Lets the user choose a file on any file system, or make a new file or folder there.
#pragma once

#include "base/device_path.h"
#include "base/result.h"

namespace explorer {

// Told of each file that the user picks. True closes the explorer.
using CHOOSE_FILE_HANDLER = bool (*)(DpView filePath);

struct FILE_REQUEST {
    DpView RootDirectory = nullptr;     // null begins with the list of volumes
    const char16_t* FileType = nullptr; // such as ".efi"; null for all files
    CHOOSE_FILE_HANDLER Handler = nullptr;
};

// Returns when the user has chosen or left, with what they last selected or created. That may be a
// directory, or null.
Result<DpOwner> PickFile(const FILE_REQUEST& request = {});

// For the image's IMAGE_LIBRARY list.
EFI_STATUS FileExplorerConstructor();
void FileExplorerDestructor();

} // namespace explorer
