// Settings whose values live in UEFI variables. Several may share one variable.
#pragma once

#include "platform/pcd/catalogue.h"

namespace pcd {

// Gives the entry's default when the variable is missing or too short.
void ReadHiiVariable(const ENTRY& entry, MutableBytes value);

// A variable that does not exist yet starts out with the defaults of all its settings.
EFI_STATUS WriteHiiVariable(const Catalogue& catalogue, const VARIABLE_BINDING& variable,
                            Bytes value);

// Has the firmware lock the variables of the read-only settings, if it offers that.
void LockReadOnlyVariables(const Catalogue& catalogue);

} // namespace pcd
