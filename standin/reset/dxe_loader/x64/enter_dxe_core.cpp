#include "base/machine.h"
#include "base/page_table.h"
#include "standin/reset/descriptors.h"
#include "standin/reset/dxe_loader/environment.h"

namespace standin::dxe_loader {

void EnterDxeCore(const DXE_ENVIRONMENT& environment, uint64_t entryPoint, void* hobList)
{
    constexpr uint64_t kHomeSpace = 32;
    const DESCRIPTOR_TABLE_REGISTER gdtr = {sizeof(kGdt) - 1, environment.Gdt};
    asm volatile("lgdt %0" : : "m"(gdtr) : "memory");
    WriteControlRegister(CONTROL_REGISTER::Cr3, environment.PageTables);
    WriteControlRegister(CONTROL_REGISTER::Cr0,
                         ReadControlRegister(CONTROL_REGISTER::Cr0) | page_table::kCr0WriteProtect);
    asm volatile("movq %0, %%rsp; call *%1; ud2"
                 :
                 : "r"(environment.StackTop - kHomeSpace), "r"(entryPoint), "c"(hobList)
                 : "memory");
    __builtin_unreachable();
}

} // namespace standin::dxe_loader
