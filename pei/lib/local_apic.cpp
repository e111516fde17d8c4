#include "pei/lib/local_apic.h"

#include <bit>

#include "base/arithmetic.h"
#include "base/io.h"
#include "base/machine.h"
#include "base/memory.h"

namespace pei {
namespace {

using enum APIC_REGISTER;

constexpr uint32_t kApicBaseMsr = 0x1B;
constexpr uint32_t kCpuidTopology = 0xB;

constexpr unsigned kIdShift = 24;

// Processors of these families have no APIC base MSR.
constexpr uint32_t kFamily486 = 4;
constexpr uint32_t kFamilyPentium = 5;
constexpr unsigned kFamilyShift = 8;
constexpr unsigned kFamilyBits = 4;

constexpr unsigned kProcessorsAtLevelBits = 16; // of a topology level's EBX
constexpr uint32_t kDivideKeptBits = 0xF4;

constexpr uint32_t kDeliveryPending = 1 << 12;
constexpr uint32_t kAssertSmi = 0x4200;
constexpr uint32_t kAllButSelf = 0xC0000;

void WaitForDelivery()
{
    while ((LocalApicRead(CommandLow) & kDeliveryPending) != 0) {
    }
}

} // namespace

bool ApicBaseMsrPresent()
{
    const uint64_t family = BitField(ReadCpuid(kCpuidFeatures).Eax, kFamilyShift, kFamilyBits);
    return family != kFamily486 && family != kFamilyPentium;
}

uint64_t LocalApicBase()
{
    return ApicBaseMsrPresent() ? AlignDown(ReadMsr(kApicBaseMsr), EFI_PAGE_SIZE)
                                : kDefaultApicBase;
}

uint32_t LocalApicRead(APIC_REGISTER offset)
{
    return MmioLoad32(LocalApicBase() + static_cast<uint32_t>(offset));
}

void LocalApicWrite(APIC_REGISTER offset, uint32_t value)
{
    MmioStore32(LocalApicBase() + static_cast<uint32_t>(offset), value);
}

void EnableApicBySoftware(bool enable)
{
    const uint32_t value = LocalApicRead(SpuriousVector);
    if (((value & kApicSoftwareEnable) != 0) != enable)
        LocalApicWrite(SpuriousVector, value ^ kApicSoftwareEnable);
}

void StartApicTimer(uint32_t divideValue, uint32_t initialCount, bool periodic, uint8_t vector)
{
    EnableApicBySoftware(true);
    LocalApicWrite(TimerInitialCount, initialCount);
    if (divideValue != 0) {
        // The code is the exponent less one, modulo 8, and its top bit skips a reserved one.
        const uint32_t code = std::bit_width(divideValue) - 2;
        LocalApicWrite(TimerDivide, (LocalApicRead(TimerDivide) & kDivideKeptBits) | (code & 3) |
                                        (code & 4) << 1);
    }
    const uint32_t kept = LocalApicRead(TimerLvt) & ~(kLvtVector | kLvtMasked | kLvtPeriodic);
    LocalApicWrite(TimerLvt, kept | vector | (periodic ? kLvtPeriodic : 0));
}

void MaskApicTimer()
{
    LocalApicWrite(TimerLvt, LocalApicRead(TimerLvt) | kLvtMasked);
}

uint32_t CpuidApicId()
{
    if (ReadCpuid(kCpuidVendor).Eax >= kCpuidTopology) {
        const auto topology = ReadCpuid(kCpuidTopology);
        if (BitField(topology.Ebx, 0, kProcessorsAtLevelBits) != 0)
            return topology.Edx;
    }
    return ReadCpuid(kCpuidFeatures).Ebx >> kIdShift;
}

uint32_t LocalApicId()
{
    const uint32_t id = CpuidApicId();
    return id > UINT8_MAX ? id : LocalApicRead(Id) >> kIdShift;
}

void PostIpi(uint32_t icrLow, uint32_t apicId)
{
    const InterruptsDisabled interrupts;
    const uint32_t destination = LocalApicRead(CommandHigh);
    WaitForDelivery();
    LocalApicWrite(CommandHigh, apicId << kIdShift);
    LocalApicWrite(CommandLow, icrLow);
    WaitForDelivery();
    LocalApicWrite(CommandHigh, destination);
}

void PostSmiToCpu(uint32_t apicId)
{
    PostIpi(kAssertSmi, apicId);
}

void PostSmiToOthers()
{
    PostIpi(kAllButSelf | kAssertSmi, 0);
}

} // namespace pei
