// The processor's own instructions. This is a link-time seam: base/x64 executes them, and the Linux
// build hands them to whatever stands for the hardware (standin/board/linux/hardware).
#pragma once

#include "uefi/types.h"

struct CPUID_RESULT {
    uint32_t Eax, Ebx, Ecx, Edx;
};

struct [[gnu::packed]] DESCRIPTOR_TABLE_REGISTER {
    uint16_t Limit;
    uint64_t Base;
};

struct TRUST_DOMAIN_REGISTERS {
    uint64_t Rcx, Rdx, R8, R9, R10, R11, R12, R13, R14, R15;
};

enum class CONTROL_REGISTER : uint8_t { Cr0 = 0, Cr3 = 3, Cr4 = 4 };

constexpr uint32_t kCpuidVendor = 0; // with the highest basic leaf
constexpr uint32_t kCpuidFeatures = 1;
constexpr uint32_t kCpuidHighestExtendedLeaf = 0x80000000;

enum class GUEST_KIND : uint8_t { None = 0, TrustDomain = 2 };

#pragma GCC visibility push(default)

// Modules go through base/io.h, which also serves a confidential guest. `size` counts bytes.
uint32_t NativePortRead(uint16_t port, size_t size);
void NativePortWrite(uint16_t port, size_t size, uint32_t value);
uint64_t NativeMmioLoad(uint64_t address, size_t size);
void NativeMmioStore(uint64_t address, size_t size, uint64_t value);

uint64_t ReadMsr(uint32_t index);
void WriteMsr(uint32_t index, uint64_t value);
CPUID_RESULT ReadCpuid(uint32_t leaf, uint32_t subleaf = 0);
DESCRIPTOR_TABLE_REGISTER ReadIdtr();
void WriteIdtr(DESCRIPTOR_TABLE_REGISTER idtr);
uint64_t ReadControlRegister(CONTROL_REGISTER which);
void WriteControlRegister(CONTROL_REGISTER which, uint64_t value);

// Empties the caches as well.
void WriteBackCaches();

// Says whether interrupts were enabled before.
bool ExchangeInterruptFlag(bool enable);

GUEST_KIND ConfidentialGuestKind();

// Gives the call's status; `registers` are its inputs and become its outputs.
uint64_t TrustDomainCall(uint64_t leaf, TRUST_DOMAIN_REGISTERS& registers);

// How far `code`, which belongs to the calling image, lies from that image's start.
uint64_t OffsetInImage(const void* code);

[[noreturn]] void HaltForever();

#pragma GCC visibility pop

// Holds interrupts off until the scope ends.
class [[nodiscard]] InterruptsDisabled {
public:
    InterruptsDisabled() = default;
    InterruptsDisabled(const InterruptsDisabled&) = delete;
    ~InterruptsDisabled() { ExchangeInterruptFlag(wereEnabled_); }

private:
    bool wereEnabled_ = ExchangeInterruptFlag(false);
};
