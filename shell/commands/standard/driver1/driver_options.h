// The side of `drvcfg` that works through the Driver Configuration protocols.
#pragma once

#include "shell/commands/standard/driver1/commands.h"

namespace shell::driver1 {

enum class CONFIGURATION_TASK : uint8_t { List, Set, Validate, ForceDefaults };

struct CONFIGURATION_REQUEST {
    CONFIGURATION_TASK Task;
    uint32_t DefaultType;
    bool AllChildren;
    NarrowString Language; // empty for each driver's first
    TARGET Named;
};

// Goes on after a failure, and gives the last one. EFI_NOT_FOUND when no driver has either
// protocol, EFI_UNSUPPORTED when the named one has none.
EFI_STATUS ConfigureDrivers(const Call& call, const CONFIGURATION_REQUEST& request);

} // namespace shell::driver1
