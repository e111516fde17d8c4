// Dependency expressions: which PPIs a file needs before it may be dispatched.
#pragma once

#include "base/memory.h"
#include "uefi/pi/pei_services.h"

namespace pei {

// False for whatever is malformed.
bool EvaluateDepex(Bytes expression);

// A file without an expression needs nothing.
bool DepexSatisfied(EFI_PEI_FILE_HANDLE file);

} // namespace pei
