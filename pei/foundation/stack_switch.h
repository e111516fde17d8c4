// Leaving temporary RAM for permanent memory.
#pragma once

#include "pei/foundation/foundation.h"

namespace pei {

// Returns only when no switch is due. The foundation goes on in ContinueAfterSwitch.
void SwitchStackIfMemoryInstalled(PEI_FOUNDATION_DATA& data);

// A link-time seam: the Linux build stays on the stack that the sanitizers know.
using STACK_ENTRY = void (*)(PEI_FOUNDATION_DATA& data, const AddressMap& moved);
[[noreturn]] void RunOnNewStack(STACK_ENTRY entry, PEI_FOUNDATION_DATA& data,
                                const AddressMap& moved, EFI_PHYSICAL_ADDRESS newStack);

} // namespace pei
