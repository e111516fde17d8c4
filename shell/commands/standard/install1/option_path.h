// The device path that an option gets for a file or a handle.
#pragma once

#include "shell/commands/standard/install1/bcfg.h"

namespace shell::install1 {

// A failure has been reported. A null path has not: the handle was fit, but had no path to give.
Result<DpOwner> PathForNewOption(const Call& call, const BCFG_REQUEST& request);
Result<DpOwner> PathForModifiedOption(const Call& call, const BCFG_REQUEST& request);

} // namespace shell::install1
