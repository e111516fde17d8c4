// A variable that holds a device path of many instances, taken apart into a list.
#pragma once

#include "base/dxe/device_path.h"

namespace boot {

using PathList = Array<DpOwner>;

// A variable that is absent or malformed gives an empty list.
Result<PathList> ReadPathList(const char16_t* name, const EFI_GUID& vendor);

// In one write. An empty list deletes the variable.
EFI_STATUS WritePathList(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes,
                         const PathList& paths);

bool PathListContains(const PathList& paths, DpView path);

} // namespace boot
