// What PlatformPeim learns about the machine, and the order in which it sets the machine up.
#pragma once

#include "base/pcd_tokens.h"
#include "base/result.h"
#include "pei/lib/memory_layout.h"
#include "uefi/pi/hob.h"
#include "uefi/pi/pcd.h"

namespace platform {

using pei::MEMORY_REGION;

// Video memory and ROMs of the first PCs.
constexpr MEMORY_REGION kLegacyHole = {0xA0000, 0x60000};

struct PLATFORM_STATE {
    const PCD_ACCESS_PPI& Settings;
    EFI_BOOT_MODE BootMode;
    uint16_t HostBridgeId;
    uint32_t MaxCpuCount;
    uint64_t LowMemorySize;  // RAM from address 0 up, the S3 area included
    uint64_t HighMemorySize; // RAM from 4 GiB up

    uint8_t PhysicalAddressWidth;
    MEMORY_REGION S3Reserved; // the PEI phase's memory on a resume; empty without kS3Supported
    uint64_t UncacheableBase; // from here to 4 GiB; the top of low memory or a little above

    bool IsResume() const { return BootMode == BOOT_ON_S3_RESUME; }
};

EFI_STATUS InitializePlatform();

} // namespace platform
