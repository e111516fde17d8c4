#include "base/machine.h"

#include "base/memory.h"

extern "C" const uint8_t __ImageBase[]; // the linker defines it

uint32_t NativePortRead(uint16_t port, size_t size)
{
    uint32_t value = 0;
    if (size == 1)
        asm volatile("inb %1, %b0" : "+a"(value) : "Nd"(port) : "memory");
    else if (size == 2)
        asm volatile("inw %1, %w0" : "+a"(value) : "Nd"(port) : "memory");
    else
        asm volatile("inl %1, %0" : "=a"(value) : "Nd"(port) : "memory");
    return value;
}

void NativePortWrite(uint16_t port, size_t size, uint32_t value)
{
    if (size == 1)
        asm volatile("outb %b0, %1" : : "a"(value), "Nd"(port) : "memory");
    else if (size == 2)
        asm volatile("outw %w0, %1" : : "a"(value), "Nd"(port) : "memory");
    else
        asm volatile("outl %0, %1" : : "a"(value), "Nd"(port) : "memory");
}

uint64_t NativeMmioLoad(uint64_t address, size_t size)
{
    if (size == 1)
        return *PointerTo<volatile uint8_t>(address);
    if (size == 2)
        return *PointerTo<volatile uint16_t>(address);
    if (size == 4)
        return *PointerTo<volatile uint32_t>(address);
    return *PointerTo<volatile uint64_t>(address);
}

void NativeMmioStore(uint64_t address, size_t size, uint64_t value)
{
    if (size == 1)
        *PointerTo<volatile uint8_t>(address) = static_cast<uint8_t>(value);
    else if (size == 2)
        *PointerTo<volatile uint16_t>(address) = static_cast<uint16_t>(value);
    else if (size == 4)
        *PointerTo<volatile uint32_t>(address) = static_cast<uint32_t>(value);
    else
        *PointerTo<volatile uint64_t>(address) = value;
}

uint64_t ReadMsr(uint32_t index)
{
    uint32_t low = 0;
    uint32_t high = 0;
    asm volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(index));
    return uint64_t{high} << 32 | low;
}

void WriteMsr(uint32_t index, uint64_t value)
{
    asm volatile("wrmsr"
                 :
                 : "c"(index), "a"(static_cast<uint32_t>(value)), "d"(value >> 32)
                 : "memory");
}

CPUID_RESULT ReadCpuid(uint32_t leaf, uint32_t subleaf)
{
    CPUID_RESULT result = {};
    asm volatile("cpuid"
                 : "=a"(result.Eax), "=b"(result.Ebx), "=c"(result.Ecx), "=d"(result.Edx)
                 : "a"(leaf), "c"(subleaf));
    return result;
}

DESCRIPTOR_TABLE_REGISTER ReadIdtr()
{
    DESCRIPTOR_TABLE_REGISTER idtr = {};
    asm volatile("sidt %0" : "=m"(idtr));
    return idtr;
}

void WriteIdtr(DESCRIPTOR_TABLE_REGISTER idtr)
{
    asm volatile("lidt %0" : : "m"(idtr) : "memory");
}

uint64_t ReadControlRegister(CONTROL_REGISTER which)
{
    uint64_t value = 0;
    if (which == CONTROL_REGISTER::Cr0)
        asm volatile("mov %%cr0, %0" : "=r"(value));
    else if (which == CONTROL_REGISTER::Cr3)
        asm volatile("mov %%cr3, %0" : "=r"(value));
    else
        asm volatile("mov %%cr4, %0" : "=r"(value));
    return value;
}

void WriteControlRegister(CONTROL_REGISTER which, uint64_t value)
{
    if (which == CONTROL_REGISTER::Cr0)
        asm volatile("mov %0, %%cr0" : : "r"(value) : "memory");
    else if (which == CONTROL_REGISTER::Cr3)
        asm volatile("mov %0, %%cr3" : : "r"(value) : "memory");
    else
        asm volatile("mov %0, %%cr4" : : "r"(value) : "memory");
}

void WriteBackCaches()
{
    asm volatile("wbinvd" : : : "memory");
}

bool ExchangeInterruptFlag(bool enable)
{
    constexpr uint64_t kInterruptFlag = 1 << 9;
    uint64_t flags = 0;
    asm volatile("pushfq; popq %0" : "=r"(flags));
    if (enable)
        asm volatile("sti" : : : "memory");
    else
        asm volatile("cli" : : : "memory");
    return (flags & kInterruptFlag) != 0;
}

GUEST_KIND ConfidentialGuestKind()
{
    return GUEST_KIND::None;
}

uint64_t TrustDomainCall(uint64_t leaf, TRUST_DOMAIN_REGISTERS& registers)
{
    register uint64_t r8 asm("r8") = registers.R8;
    register uint64_t r9 asm("r9") = registers.R9;
    register uint64_t r10 asm("r10") = registers.R10;
    register uint64_t r11 asm("r11") = registers.R11;
    register uint64_t r12 asm("r12") = registers.R12;
    register uint64_t r13 asm("r13") = registers.R13;
    register uint64_t r14 asm("r14") = registers.R14;
    register uint64_t r15 asm("r15") = registers.R15;
    uint64_t rcx = registers.Rcx;
    uint64_t rdx = registers.Rdx;
    // A host call shows the host these three as well, so they carry nothing.
    uint64_t rbx = 0;
    uint64_t rsi = 0;
    uint64_t rdi = 0;
    asm volatile(".byte 0x66, 0x0F, 0x01, 0xCC # tdcall"
                 : "+a"(leaf), "+b"(rbx), "+c"(rcx), "+d"(rdx), "+S"(rsi), "+D"(rdi), "+r"(r8),
                   "+r"(r9), "+r"(r10), "+r"(r11), "+r"(r12), "+r"(r13), "+r"(r14), "+r"(r15)
                 :
                 : "memory", "cc");
    registers = {rcx, rdx, r8, r9, r10, r11, r12, r13, r14, r15};
    return leaf;
}

uint64_t OffsetInImage(const void* code)
{
    return AddressOf(code) - AddressOf(__ImageBase);
}

void HaltForever()
{
    for (;;)
        asm volatile("cli; hlt");
}
