// Processor exceptions during the PEI phase.
#pragma once

#include "pei/lib/memory_layout.h"

namespace standin::sec {

// Builds the IDT in `memory`, above the slot for the PEI services pointer, and loads it.
void CatchExceptions(const pei::MEMORY_REGION& memory);

} // namespace standin::sec
