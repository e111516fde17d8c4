// The side of `drvcfg` that saves a form driver's package list in a file, and reads it back.
#pragma once

#include "shell/commands/standard/driver1/commands.h"

namespace shell::driver1 {

// A failure leaves no file behind.
EFI_STATUS ExportConfigToFile(const Call& call, EFI_HANDLE driver, const char16_t* fileName);

// Without a driver, each list goes to the one with its device path. A file with any fault in it
// changes nothing.
EFI_STATUS ImportConfigFromFile(const Call& call, EFI_HANDLE driver, const char16_t* fileName);

} // namespace shell::driver1
