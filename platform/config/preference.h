// The variable "PlatformConfig": the resolution that the graphics console is to start with.
#pragma once

#include "base/result.h"

namespace platform_config {

struct PLATFORM_CONFIG_RECORD {
    uint32_t HorizontalResolution;
    uint32_t VerticalResolution;

    bool operator==(const PLATFORM_CONFIG_RECORD&) const = default;
};
static_assert(sizeof(PLATFORM_CONFIG_RECORD) == 8);

// EFI_NOT_FOUND also when the variable is too short. What a longer one adds is ignored.
Result<PLATFORM_CONFIG_RECORD> ReadPreference();

EFI_STATUS WritePreference(const PLATFORM_CONFIG_RECORD& preference);

// Hands a stored preference to the graphics console, through the platform's settings.
void ApplyPreference();

} // namespace platform_config
