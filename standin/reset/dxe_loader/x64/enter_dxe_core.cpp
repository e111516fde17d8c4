#include "base/machine.h"
#include "standin/reset/descriptors.h"
#include "standin/reset/dxe_loader/environment.h"

namespace standin::dxe_loader {

void EnterDxeCore(const DXE_ENVIRONMENT& environment, uint64_t entryPoint, void* hobList)
{
    constexpr uint64_t kHomeSpace = 32;
    constexpr uint64_t kCr0WriteProtect = 1 << 16;
    const DESCRIPTOR_TABLE_REGISTER gdtr = {sizeof(kGdt) - 1, environment.Gdt};
    asm volatile("lgdt %0" : : "m"(gdtr) : "memory");
    WriteControlRegister(CONTROL_REGISTER::Cr3, environment.PageTables);
    WriteControlRegister(CONTROL_REGISTER::Cr0,
                         ReadControlRegister(CONTROL_REGISTER::Cr0) | kCr0WriteProtect);
    asm volatile("movq %0, %%rsp; call *%1; ud2"
                 :
                 : "r"(environment.StackTop - kHomeSpace), "r"(entryPoint), "c"(hobList)
                 : "memory");
    __builtin_unreachable();
}

} // namespace standin::dxe_loader
