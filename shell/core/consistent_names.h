// Mapping names, such as "HD0a1:", that stay the same for as long as the hardware does.
#pragma once

#include "base/device_path.h"
#include "base/pool_string.h"
#include "base/result.h"

namespace shell {

// The hardware behind the machine's disks and file systems, as sorted device path texts.
using HardwareTable = Array<WideString>;

Result<HardwareTable> BuildHardwareTable();

// Missing when the device's hardware is not in the table.
WideString ConsistentMappingName(DpView path, const HardwareTable& table);

} // namespace shell
