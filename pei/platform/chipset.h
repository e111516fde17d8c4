// The two chipsets: their address ranges, and the registers that must be set before the DXE phase.
#pragma once

#include "pei/lib/power_management.h"
#include "pei/platform/platform.h"

namespace platform {

// Describes all that is not RAM, and publishes the windows for PCI devices as settings.
EFI_STATUS BuildPciWindowHobs(const PLATFORM_STATE& state);

// Leaves the registers of a chipset that it does not know alone.
EFI_STATUS FinishChipsetSetup(const PLATFORM_STATE& state);

} // namespace platform
