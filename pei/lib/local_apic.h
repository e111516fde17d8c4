// This processor's local APIC, through its memory-mapped registers.
#pragma once

#include "uefi/types.h"

namespace pei {

constexpr uint64_t kDefaultApicBase = 0xFEE00000;

// Offsets from the base.
enum class APIC_REGISTER : uint32_t {
    Id = 0x20,
    EndOfInterrupt = 0xB0,
    SpuriousVector = 0xF0,
    CommandLow = 0x300,
    CommandHigh = 0x310,
    TimerLvt = 0x320,
    TimerInitialCount = 0x380,
    TimerDivide = 0x3E0,
};

constexpr uint32_t kApicSoftwareEnable = 1 << 8; // in the spurious-vector register

// Bits of a local vector table entry, such as the timer's.
constexpr uint32_t kLvtVector = 0xFF;
constexpr uint32_t kLvtMasked = 1 << 16;
constexpr uint32_t kLvtPeriodic = 1 << 17;

// The timer-divide register's code for counting at the bus clock itself.
constexpr uint32_t kTimerUndivided = 0xB;

bool ApicBaseMsrPresent();
uint64_t LocalApicBase();
uint32_t LocalApicRead(APIC_REGISTER offset);
void LocalApicWrite(APIC_REGISTER offset, uint32_t value);

void EnableApicBySoftware(bool enable);

// `divideValue` is a power of two up to 128, or 0 to keep the divider. Unmasks the interrupt.
void StartApicTimer(uint32_t divideValue, uint32_t initialCount, bool periodic, uint8_t vector);
void MaskApicTimer();

uint32_t CpuidApicId();
uint32_t LocalApicId();

// Each returns once the interrupt has been delivered.
void PostIpi(uint32_t icrLow, uint32_t apicId);
void PostSmiToCpu(uint32_t apicId);
void PostSmiToOthers();

} // namespace pei
