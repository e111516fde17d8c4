// Reading the whole file that a device path names.
#pragma once

#include "base/device_path.h"

// From a firmware volume, a file system or a load-file driver. When there is no memory for the
// whole file, EFI_OUT_OF_RESOURCES leaves its size in `*wanted`, if that is given.
Result<PoolArray<uint8_t>> FileBufferFromDevicePath(bool bootPolicy, DpView path,
                                                    uint64_t* wanted = nullptr);
