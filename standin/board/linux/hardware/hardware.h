// What stands for the processor and its devices in the Linux build: the far side of base/machine.h.
#pragma once

#include <map>

#include "base/machine.h"

namespace standin {

// The object made last serves every image of the process until it goes. As it stands it is a bare
// machine: empty buses, registers that keep what is written, and a serial port on standard error.
// A test overrides what it is about.
class Hardware {
public:
    Hardware();
    Hardware(const Hardware&) = delete;
    virtual ~Hardware();

    static Hardware& Current();

    virtual uint32_t ReadPort(uint16_t port, size_t size);
    virtual void WritePort(uint16_t port, size_t size, uint32_t value);

    // Plain memory of the process.
    virtual uint64_t LoadMmio(uint64_t address, size_t size);
    virtual void StoreMmio(uint64_t address, size_t size, uint64_t value);

    virtual uint64_t GetMsr(uint32_t index) { return Msrs[index]; }
    virtual void SetMsr(uint32_t index, uint64_t value) { Msrs[index] = value; }
    // Tells of nothing but the width of addresses, which is that of the process's own.
    virtual CPUID_RESULT Cpuid(uint32_t leaf, uint32_t subleaf);
    virtual uint64_t CallTrustDomain(uint64_t /*leaf*/, TRUST_DOMAIN_REGISTERS&)
    {
        return UINT64_MAX;
    }

    // The process aborts if this returns.
    virtual void Halt() {}

    std::map<uint32_t, uint64_t> Msrs;
    DESCRIPTOR_TABLE_REGISTER Idtr = {};
    std::map<CONTROL_REGISTER, uint64_t> ControlRegisters;
    bool InterruptFlag = false;
    size_t CacheWriteBacks = 0;
    GUEST_KIND GuestKind = GUEST_KIND::None;

private:
    Hardware* previous_;
    bool divisorLatchOpen_ = false;
};

} // namespace standin
