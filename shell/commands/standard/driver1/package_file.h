// The file of `drvcfg -o` and `drvcfg -i`: HII package lists, one behind the other.
#pragma once

#include "base/array.h"
#include "base/device_path.h"
#include "base/result.h"

namespace shell::driver1 {

// The lists of a file, each with its header. EFI_VOLUME_CORRUPTED unless there is one, and all
// are made of whole packages, end with the end package and hold only sound device paths.
Result<Array<Bytes>> SplitPackageLists(Bytes file);

// The paths in a list's device-path packages.
Result<Array<DpView>> DevicePathsOfPackageList(Bytes list);

} // namespace shell::driver1
