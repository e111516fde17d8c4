// The answers of the platform's form.
#pragma once

#include "uefi/types.h"

namespace platform_config {

constexpr size_t kResolutionTextSize = 16;

struct MAIN_FORM_STATE {
    char16_t CurrentPreferredResolution[kResolutionTextSize];
    uint32_t NextPreferredResolution; // an index into the list of modes
};
static_assert(sizeof(MAIN_FORM_STATE) == 36);

} // namespace platform_config
