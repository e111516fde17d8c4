// The device path that an option gets for a file or a handle.
#pragma once

#include "shell/commands/standard/install1/bcfg.h"

namespace shell::install1 {

// What a path is wanted for: an added option and a changed one judge a handle apart.
enum class OPTION_EDIT : uint8_t { Add, Modify };

// A failure has been reported. A null path has not: the handle was fit, but had no path to give.
Result<DpOwner> PathForOption(const Call& call, const BCFG_REQUEST& request, OPTION_EDIT edit);

} // namespace shell::install1
