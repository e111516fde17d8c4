#include "pei/lib/mtrr.h"

#include <algorithm>
#include <string_view>

#include "base/address_space.h"
#include "base/arithmetic.h"
#include "base/machine.h"

namespace pei {
namespace {

using enum CACHE_TYPE;
using enum CONTROL_REGISTER;

constexpr uint32_t kCapabilitiesMsr = 0xFE;
constexpr uint32_t kFirstVariableMsr = 0x200; // base and mask alternate

constexpr uint64_t kHasFixedMtrrs = 1 << 8;
constexpr unsigned kVariableCountBits = 8; // the low bits of the capabilities
constexpr uint64_t kMaskValid = 1 << 11;
constexpr unsigned kRangeTypeBits = 8;   // the low bits of a variable MTRR's base
constexpr unsigned kDefaultTypeBits = 3; // the low bits of the default type register

constexpr uint32_t kCpuidTrustDomain = 0x21;
constexpr uint32_t kFeatureMtrr = 1 << 12;
constexpr uint32_t kFeatureHypervisor = 1U << 31;

constexpr uint64_t kCr0NotWriteThrough = 1 << 29;
constexpr uint64_t kCr0CacheDisable = 1 << 30;
constexpr uint64_t kCr4GlobalPages = 1 << 7;

constexpr size_t kScratchSize = 16 * kKiB;

// Each holds the types of eight units. Together they cover the first MiB, in this order.
struct FIXED_MTRR {
    uint32_t Msr;
    uint32_t Unit;
};

constexpr FIXED_MTRR kFixedMtrrs[kFixedMtrrCount] = {
    {0x250, 64 * kKiB}, {0x258, 16 * kKiB}, {0x259, 16 * kKiB}, {0x268, 4 * kKiB},
    {0x269, 4 * kKiB},  {0x26A, 4 * kKiB},  {0x26B, 4 * kKiB},  {0x26C, 4 * kKiB},
    {0x26D, 4 * kKiB},  {0x26E, 4 * kKiB},  {0x26F, 4 * kKiB},
};

struct CAPABILITIES {
    bool HasFixed = false;
    size_t VariableCount = 0;

    explicit operator bool() const { return HasFixed || VariableCount > 0; }
    size_t FixedCount() const { return HasFixed ? kFixedMtrrCount : 0; }
    uint64_t FixedBoundary() const { return HasFixed ? kMiB : 0; }
};

bool CpuidSpells(uint32_t leaf, std::string_view text)
{
    const auto result = ReadCpuid(leaf);
    const uint32_t words[] = {result.Ebx, result.Edx, result.Ecx};
    return BytesEqual(BytesOf(words), BytesOf(text));
}

// A trust domain announces MTRRs, but faults when they are changed.
bool CpuidReportsTrustDomain()
{
    return CpuidSpells(kCpuidVendor, "GenuineIntel") &&
           (ReadCpuid(kCpuidFeatures).Ecx & kFeatureHypervisor) != 0 &&
           ReadCpuid(kCpuidVendor).Eax >= kCpuidTrustDomain &&
           CpuidSpells(kCpuidTrustDomain, "IntelTDX    ");
}

CAPABILITIES ReadCapabilities()
{
    if (CpuidReportsTrustDomain() || (ReadCpuid(kCpuidFeatures).Edx & kFeatureMtrr) == 0)
        return {};
    const uint64_t value = ReadMsr(kCapabilitiesMsr);
    return {(value & kHasFixedMtrrs) != 0,
            std::min<size_t>(BitField(value, 0, kVariableCountBits), kMaxVariableMtrrs)};
}

MTRR_STATE_RECORD ReadRegisters(const CAPABILITIES& capabilities)
{
    MTRR_STATE_RECORD state = {};
    state.DefType = ReadMsr(kMtrrDefaultTypeMsr);
    for (size_t i = 0; i < capabilities.FixedCount(); i++)
        state.Fixed[i] = ReadMsr(kFixedMtrrs[i].Msr);
    for (size_t i = 0; i < capabilities.VariableCount; i++)
        state.Variables[i] = {ReadMsr(kFirstVariableMsr + 2 * i),
                              ReadMsr(kFirstVariableMsr + 2 * i + 1)};
    return state;
}

// The sequence that the processor demands around a change: interrupts, caches and MTRRs are off.
class RegisterChange {
public:
    explicit RegisterChange(uint64_t finalDefType) : finalDefType_(finalDefType)
    {
        WriteControlRegister(Cr0,
                             (ReadControlRegister(Cr0) | kCr0CacheDisable) & ~kCr0NotWriteThrough);
        WriteBackCaches();
        WriteControlRegister(Cr4, cr4_ & ~kCr4GlobalPages);
        WriteControlRegister(Cr3, ReadControlRegister(Cr3));
        WriteMsr(kMtrrDefaultTypeMsr, ReadMsr(kMtrrDefaultTypeMsr) & ~kMtrrsEnabled);
    }
    RegisterChange(const RegisterChange&) = delete;
    ~RegisterChange()
    {
        WriteMsr(kMtrrDefaultTypeMsr, finalDefType_);
        WriteControlRegister(Cr3, ReadControlRegister(Cr3));
        WriteBackCaches();
        WriteControlRegister(Cr0,
                             ReadControlRegister(Cr0) & ~(kCr0CacheDisable | kCr0NotWriteThrough));
        WriteControlRegister(Cr4, cr4_);
    }

private:
    InterruptsDisabled interrupts_;
    uint64_t cr4_ = ReadControlRegister(Cr4);
    uint64_t finalDefType_;
};

// Leaves out the registers that have the same value in `known`, if that is given.
void WriteRegisters(const CAPABILITIES& capabilities, const MTRR_STATE_RECORD& state,
                    const MTRR_STATE_RECORD* known)
{
    const RegisterChange change(state.DefType);
    for (size_t i = 0; i < capabilities.FixedCount(); i++) {
        if (!known || known->Fixed[i] != state.Fixed[i])
            WriteMsr(kFixedMtrrs[i].Msr, state.Fixed[i]);
    }
    for (size_t i = 0; i < capabilities.VariableCount; i++) {
        if (!known || known->Variables[i] != state.Variables[i]) {
            WriteMsr(kFirstVariableMsr + 2 * i, state.Variables[i].Base);
            WriteMsr(kFirstVariableMsr + 2 * i + 1, state.Variables[i].Mask);
        }
    }
}

// Works changes of cache type into a copy of the registers.
class StateEditor {
public:
    StateEditor(const CAPABILITIES& capabilities, MTRR_STATE_RECORD& state)
        : state_(state),
          slots_(state.Variables.data(), capabilities.VariableCount),
          fixedBoundary_(capabilities.FixedBoundary())
    {}

    EFI_STATUS Apply(std::span<const MTRR_RANGE> ranges, MTRR_SCRATCH& scratch)
    {
        for (const MTRR_RANGE& range : ranges)
            TRY(Check(range));
        if (std::any_of(ranges.begin(), ranges.end(),
                        [&](const MTRR_RANGE& range) { return range.End() > fixedBoundary_; }))
            TRY(SetVariableRanges(ranges, scratch));
        for (const MTRR_RANGE& range : ranges) {
            if (range.Base < fixedBoundary_)
                TRY(SetFixedRange(range));
        }
        return EFI_SUCCESS;
    }

private:
    EFI_STATUS Check(const MTRR_RANGE& range) const
    {
        if (range.Length == 0)
            return EFI_INVALID_PARAMETER;
        if (!IsAligned(range.Base | range.Length, EFI_PAGE_SIZE) ||
            !FitsWithin(range.Base, range.Length, spaceSize_))
            return EFI_UNSUPPORTED;
        const bool known =
            range.Type <= WriteCombining || (range.Type >= WriteThrough && range.Type <= WriteBack);
        return Require(known, EFI_INVALID_PARAMETER);
    }

    EFI_STATUS SetFixedRange(const MTRR_RANGE& range)
    {
        const MutableBytes types = MutableBytesOf(state_.Fixed);
        uint64_t start = 0;
        for (size_t i = 0; i < types.size(); i++) {
            const uint64_t stop = start + kFixedMtrrs[i / sizeof(uint64_t)].Unit;
            if (range.Base <= start && stop <= range.End())
                types[i] = static_cast<uint8_t>(range.Type);
            else if (range.Base < stop && start < range.End())
                return EFI_UNSUPPORTED;
            start = stop;
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS SetVariableRanges(std::span<const MTRR_RANGE> ranges, MTRR_SCRATCH& scratch)
    {
        RangeList map;
        TRY(DescribeVariableMtrrs(map));
        bool changed = false;
        for (const MTRR_RANGE& range : ranges) {
            const uint64_t base = std::clamp(fixedBoundary_, range.Base, range.End());
            changed |= TRY(Merge(map, {base, range.End() - base, range.Type}));
        }
        if (!changed)
            return EFI_SUCCESS;

        RangeList plan;
        TRY(PlanVariableMtrrs(DefaultCacheType(&state_), spaceSize_ / 2, map.Span(), scratch,
                              plan));
        plan.Remove(FixedArea());
        if (plan.Count() > slots_.size())
            return EFI_OUT_OF_RESOURCES;
        ReuseVariableSlots(plan);
        return EFI_SUCCESS;
    }

    // The fixed registers override the variable ones, so any type will do here. Uncacheable can be
    // carved out of every other type, by an MTRR that is then not needed.
    MTRR_RANGE FixedArea() const { return {0, fixedBoundary_, Uncacheable}; }

    EFI_STATUS DescribeVariableMtrrs(RangeList& map) const
    {
        TRY(map.Append({0, spaceSize_, DefaultCacheType(&state_)}));
        for (const CACHE_TYPE type :
             {WriteBack, WriteProtected, WriteThrough, WriteCombining, Uncacheable}) {
            for (const VARIABLE_MTRR& slot : slots_) {
                if (InUse(slot) && Decode(slot).Type == type)
                    TRY(Merge(map, Decode(slot)));
            }
        }
        return Merge(map, FixedArea()).Status();
    }

    // Says whether the map changed.
    static Result<bool> Merge(RangeList& map, const MTRR_RANGE& range)
    {
        const EFI_STATUS status = map.MergeRangeType(range);
        if (status == EFI_OUT_OF_RESOURCES)
            return status;
        return status == EFI_SUCCESS;
    }

    void ReuseVariableSlots(RangeList& plan)
    {
        for (VARIABLE_MTRR& slot : slots_) {
            if (InUse(slot) && !plan.Remove(Decode(slot)))
                slot = {};
        }
        const MTRR_RANGE* next = plan.begin();
        for (VARIABLE_MTRR& slot : slots_) {
            if (!InUse(slot) && next != plan.end())
                slot = Encode(*next++);
        }
    }

    static bool InUse(const VARIABLE_MTRR& slot) { return (slot.Mask & kMaskValid) != 0; }

    MTRR_RANGE Decode(const VARIABLE_MTRR& slot) const
    {
        return {slot.Base & addressMask_, spaceSize_ - (slot.Mask & addressMask_),
                static_cast<CACHE_TYPE>(BitField(slot.Base, 0, kRangeTypeBits))};
    }

    VARIABLE_MTRR Encode(const MTRR_RANGE& range) const
    {
        return {range.Base | static_cast<uint64_t>(range.Type),
                (spaceSize_ - range.Length) | kMaskValid};
    }

    MTRR_STATE_RECORD& state_;
    std::span<VARIABLE_MTRR> slots_;
    uint64_t fixedBoundary_;
    uint64_t spaceSize_ = PhysicalAddressSpaceSize();
    uint64_t addressMask_ = spaceSize_ - EFI_PAGE_SIZE;
};

} // namespace

bool MtrrsPresent()
{
    return static_cast<bool>(ReadCapabilities());
}

CACHE_TYPE DefaultCacheType(const MTRR_STATE_RECORD* record)
{
    return static_cast<CACHE_TYPE>(
        BitField(record ? record->DefType : ReadMsr(kMtrrDefaultTypeMsr), 0, kDefaultTypeBits));
}

MTRR_STATE_RECORD ReadMtrrState()
{
    const CAPABILITIES capabilities = ReadCapabilities();
    if (!capabilities)
        return {};
    MTRR_STATE_RECORD state = ReadRegisters(capabilities);
    if ((state.DefType & kFixedMtrrsEnabled) == 0)
        state.Fixed = {};
    return state;
}

void WriteMtrrState(const MTRR_STATE_RECORD& record)
{
    if (const CAPABILITIES capabilities = ReadCapabilities())
        WriteRegisters(capabilities, record, nullptr);
}

EFI_STATUS ApplyCacheTypeRanges(MTRR_STATE_RECORD* record, MTRR_SCRATCH& scratch,
                                std::span<const MTRR_RANGE> ranges)
{
    const CAPABILITIES capabilities = ReadCapabilities();
    if (!capabilities)
        return EFI_UNSUPPORTED;
    const MTRR_STATE_RECORD before = record ? *record : ReadRegisters(capabilities);
    MTRR_STATE_RECORD after = before;
    TRY(StateEditor(capabilities, after).Apply(ranges, scratch));

    if (record) {
        after.DefType |= kMtrrsEnabled | (after.Fixed != before.Fixed ? kFixedMtrrsEnabled : 0);
        *record = after;
    } else if (after != before) {
        after.DefType |= kMtrrsEnabled;
        WriteRegisters(capabilities, after, &before);
    }
    return EFI_SUCCESS;
}

EFI_STATUS SetRangeCacheType(uint64_t base, uint64_t length, CACHE_TYPE type,
                             MTRR_STATE_RECORD* record)
{
    alignas(uint64_t) uint8_t buffer[kScratchSize];
    MTRR_SCRATCH scratch = {buffer};
    const MTRR_RANGE range = {base, length, type};
    return ApplyCacheTypeRanges(record, scratch, {&range, 1});
}

} // namespace pei
