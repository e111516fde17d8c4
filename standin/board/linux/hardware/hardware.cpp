/*
 * Carries machine-level calls to whichever Hardware object is current, and gives that object its
 * plain default behaviour. Making an object puts it in front and keeps a pointer to the one
 * before; destroying it puts that one back. The free functions that touch the machine look the
 * current object up on each call, so a new one and its overrides take over at once.
 */
#include "standin/board/linux/hardware/hardware.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <utility>

#include "base/memory.h"
#include "base/serial.h"

namespace standin {

static Hardware* gCurrent = nullptr;

Hardware::Hardware() : previous_(std::exchange(gCurrent, this)) {}

Hardware::~Hardware()
{
    // Objects must go in the reverse order of their making, or this brings back one that is
    // already gone.
    gCurrent = previous_;
}

Hardware& Hardware::Current()
{
    // With none made yet, the new one's constructor sets gCurrent, so later calls find it; it is
    // never deleted.
    return gCurrent ? *gCurrent : *new Hardware;
}

CPUID_RESULT Hardware::Cpuid(uint32_t leaf, uint32_t)
{
    constexpr uint32_t kAddressSizes = 0x80000008;
    constexpr uint32_t kProcessAddressBits = 48;
    if (leaf == kCpuidHighestExtendedLeaf)
        return {.Eax = kAddressSizes};
    return {.Eax = leaf == kAddressSizes ? kProcessAddressBits : 0};
}

uint32_t Hardware::ReadPort(uint16_t port, size_t size)
{
    if (port == kSerialPortBase + kUartLineStatus)
        return kUartTransmitterEmpty;
    // An empty bus reads as ones in the width of the access: size 1 shifts by 24 and gives 0xFF.
    // The size must be 1 to 4.
    return UINT32_MAX >> (32 - 8 * size);
}

void Hardware::WritePort(uint16_t port, size_t, uint32_t value)
{
    // While the latch is open, the data port takes the low byte of the divisor, which must not be
    // printed as a character.
    if (port == kSerialPortBase + kUartLineControl)
        divisorLatchOpen_ = (value & kUartDivisorLatch) != 0;
    else if (port == kSerialPortBase + kUartData && !divisorLatchOpen_)
        std::fputc(static_cast<int>(value), stderr);
}

uint64_t Hardware::LoadMmio(uint64_t address, size_t size)
{
    // Zeroed first, because the copy fills only the low `size` bytes, at most 8.
    uint64_t value = 0;
    std::memcpy(&value, PointerTo(address), size);
    return value;
}

void Hardware::StoreMmio(uint64_t address, size_t size, uint64_t value)
{
    std::memcpy(PointerTo(address), &value, size);
}

} // namespace standin

using standin::Hardware;

uint32_t NativePortRead(uint16_t port, size_t size)
{
    return Hardware::Current().ReadPort(port, size);
}

void NativePortWrite(uint16_t port, size_t size, uint32_t value)
{
    Hardware::Current().WritePort(port, size, value);
}

uint64_t NativeMmioLoad(uint64_t address, size_t size)
{
    return Hardware::Current().LoadMmio(address, size);
}

void NativeMmioStore(uint64_t address, size_t size, uint64_t value)
{
    Hardware::Current().StoreMmio(address, size, value);
}

uint64_t ReadMsr(uint32_t index)
{
    return Hardware::Current().GetMsr(index);
}

void WriteMsr(uint32_t index, uint64_t value)
{
    Hardware::Current().SetMsr(index, value);
}

CPUID_RESULT ReadCpuid(uint32_t leaf, uint32_t subleaf)
{
    return Hardware::Current().Cpuid(leaf, subleaf);
}

DESCRIPTOR_TABLE_REGISTER ReadIdtr()
{
    return Hardware::Current().Idtr;
}

void WriteIdtr(DESCRIPTOR_TABLE_REGISTER idtr)
{
    Hardware::Current().Idtr = idtr;
}

uint64_t ReadControlRegister(CONTROL_REGISTER which)
{
    return Hardware::Current().ControlRegisters[which];
}

void WriteControlRegister(CONTROL_REGISTER which, uint64_t value)
{
    Hardware::Current().ControlRegisters[which] = value;
}

void WriteBackCaches()
{
    Hardware::Current().CacheWriteBacks++;
}

bool ExchangeInterruptFlag(bool enable)
{
    // Gives back the old flag, so that a caller can restore it.
    return std::exchange(Hardware::Current().InterruptFlag, enable);
}

GUEST_KIND ConfidentialGuestKind()
{
    return Hardware::Current().GuestKind;
}

uint64_t TrustDomainCall(uint64_t leaf, TRUST_DOMAIN_REGISTERS& registers)
{
    return Hardware::Current().CallTrustDomain(leaf, registers);
}

uint64_t OffsetInImage(const void* code)
{
    // Taking off the load address of the library that holds the code gives an offset that does not
    // depend on where it was loaded.
    Dl_info module = {};
    dladdr(code, &module);
    return AddressOf(code) - AddressOf(module.dli_fbase);
}

void HaltForever()
{
    Hardware::Current().Halt();
    std::abort();
}
