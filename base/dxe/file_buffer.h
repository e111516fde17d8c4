// Reading the whole file that a device path names.
#pragma once

#include "base/device_path.h"

// From a firmware volume, a file system or a load-file driver.
Result<PoolArray<uint8_t>> FileBufferFromDevicePath(bool bootPolicy, DpView path);
