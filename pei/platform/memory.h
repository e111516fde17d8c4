// The machine's RAM: where the PEI phase runs, how RAM is cached, and what the DXE phase is told.
#pragma once

#include "pei/platform/platform.h"

namespace platform {

// Wide enough for all RAM and for the 64-bit PCI window, which it places above RAM.
EFI_STATUS ComputeAddressWidth(PLATFORM_STATE& state);

// EFI_OUT_OF_RESOURCES when there is no RAM above the firmware's volumes.
EFI_STATUS InstallPlatformPeiMemory(PLATFORM_STATE& state);

EFI_STATUS BuildRamResourceHobs(const PLATFORM_STATE& state);
void SetCacheTypes(PLATFORM_STATE& state);

// These are not for a resume.
EFI_STATUS ReserveFirmwareMemory(const PLATFORM_STATE& state);
EFI_STATUS AnnounceDxeVolume();
EFI_STATUS PublishMemoryTypeInformation();

} // namespace platform
