// Booting a load option.
#pragma once

#include "bootmanager/options/load_option.h"

namespace boot {

// Announces the boot, and loads and starts the option's image. The outcome is left in the record.
// An option that is not stored gets a variable, but no place in the order, for "BootCurrent" to
// name.
void BootLoadOption(LOAD_OPTION_RECORD& option);

// Only loads and starts, which is all that an option of another kind needs. A driver that starts
// takes the optional data out of the record.
EFI_STATUS RunLoadOption(LOAD_OPTION_RECORD& option);

} // namespace boot
