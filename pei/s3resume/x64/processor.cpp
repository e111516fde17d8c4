#include "pei/s3resume/processor.h"

#include "base/arithmetic.h"
#include "base/machine.h"
#include "base/memory.h"
#include "pei/lib/segments.h"

namespace s3resume {

uint16_t CodeSelector()
{
    uint16_t selector = 0;
    asm("movw %%cs, %0" : "=r"(selector));
    return selector;
}

void LoadSegments()
{
    const InterruptsDisabled whileSegmentsChange;
    const DESCRIPTOR_TABLE_REGISTER gdtr = {sizeof(pei::kGdt) - 1, AddressOf(&pei::kGdt)};
    asm volatile(
        "lgdt %0; movw %1, %%ds; movw %1, %%es; movw %1, %%fs; movw %1, %%gs; movw %1, %%ss"
        :
        : "m"(gdtr), "r"(pei::kDataSelector)
        : "memory");
}

void SwitchStack(uint64_t entryPoint, uint64_t stackTop, const void* first, const void* second)
{
    constexpr uint64_t kAlignment = 16;
    constexpr uint64_t kHomeSpace = 32;
    asm volatile("movq %0, %%rsp; call *%1; 1: cli; hlt; jmp 1b"
                 :
                 : "r"(AlignDown(stackTop, kAlignment) - kHomeSpace), "r"(entryPoint), "c"(first),
                   "d"(second)
                 : "memory");
    __builtin_unreachable();
}

void LeaveLongMode(uint32_t entryPoint)
{
    asm volatile(R"(
        cli
        leaq 1f(%%rip), %%rax
        pushq %[selector]
        pushq %%rax
        lretq
        .code32
    1:  movl %%cr0, %%eax
        btrl $31, %%eax         # paging
        movl %%eax, %%cr0
        movl $0xC0000080, %%ecx # EFER
        rdmsr
        btrl $8, %%eax          # long mode
        wrmsr
        movl %%cr4, %%eax
        btrl $5, %%eax          # physical address extension
        movl %%eax, %%cr4
        jmp *%%ebx
        .code64
    )"
                 :
                 : [selector] "i"(pei::kCode32Selector), "b"(entryPoint)
                 : "memory");
    __builtin_unreachable();
}

} // namespace s3resume
