// The stack, segments and page tables that the DXE phase runs with. The reset code's are in memory
// that the DXE core may give away.
#pragma once

#include "base/result.h"

namespace standin::dxe_loader {

struct DXE_ENVIRONMENT {
    uint64_t StackTop;
    uint64_t Gdt;
    uint64_t PageTables;
};

// Maps the processor's address space one to one, but for a guard page at each end of the stack.
// The tables map themselves read-only.
Result<DXE_ENVIRONMENT> BuildEnvironment();

// The DXE core does not return. Supervisor writes obey read-only pages from here on.
[[noreturn]] void EnterDxeCore(const DXE_ENVIRONMENT& environment, uint64_t entryPoint,
                               void* hobList);

} // namespace standin::dxe_loader
