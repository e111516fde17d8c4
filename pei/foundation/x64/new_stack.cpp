#include "pei/foundation/stack_switch.h"

void pei::RunOnNewStack(STACK_ENTRY entry, PEI_FOUNDATION_DATA& data, const AddressMap& moved,
                        EFI_PHYSICAL_ADDRESS newStack)
{
    constexpr uint64_t kStackAlignment = 16;
    constexpr uint64_t kArgumentHomeSpace = 32;
    const uint64_t stackPointer = AlignDown(newStack, kStackAlignment) - kArgumentHomeSpace;
    asm volatile("mov %0, %%rsp; call *%1"
                 :
                 : "r"(stackPointer), "r"(entry), "c"(&data), "d"(&moved)
                 : "memory");
    __builtin_unreachable();
}
