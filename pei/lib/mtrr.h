// The memory type range registers of this processor, which give each address its cache type.
#pragma once

#include "pei/lib/mtrr_plan.h"

namespace pei {

constexpr size_t kFixedMtrrCount = 11;

constexpr uint32_t kMtrrDefaultTypeMsr = 0x2FF;
constexpr uint64_t kFixedMtrrsEnabled = 1 << 10;
constexpr uint64_t kMtrrsEnabled = 1 << 11;

struct VARIABLE_MTRR {
    uint64_t Base;
    uint64_t Mask;

    constexpr bool operator==(const VARIABLE_MTRR&) const = default;
};

// All the registers. A resume from suspend to RAM finds them stored in this layout.
struct MTRR_STATE_RECORD {
    std::array<uint64_t, kFixedMtrrCount> Fixed;
    std::array<VARIABLE_MTRR, kMaxVariableMtrrs> Variables;
    uint64_t DefType;

    constexpr bool operator==(const MTRR_STATE_RECORD&) const = default;
};
static_assert(sizeof(MTRR_STATE_RECORD) == 608);

bool MtrrsPresent();

// Where a routine takes a pointer to a record, null stands for the registers themselves.
CACHE_TYPE DefaultCacheType(const MTRR_STATE_RECORD* record = nullptr);

// What the processor lacks, and the fixed registers while they are disabled, read as 0.
MTRR_STATE_RECORD ReadMtrrState();
void WriteMtrrState(const MTRR_STATE_RECORD& record);

// Later ranges override earlier ones. Writes only the registers that change, and none on failure:
//   EFI_UNSUPPORTED        no MTRRs, or a range that is misaligned or outside the address space
//   EFI_INVALID_PARAMETER  an empty range or an unknown type
//   EFI_OUT_OF_RESOURCES   the processor has too few variable MTRRs
//   EFI_BUFFER_TOO_SMALL   see `scratch`
EFI_STATUS ApplyCacheTypeRanges(MTRR_STATE_RECORD* record, MTRR_SCRATCH& scratch,
                                std::span<const MTRR_RANGE> ranges);

// The same for one range. It takes 16 KiB of stack for its scratch.
EFI_STATUS SetRangeCacheType(uint64_t base, uint64_t length, CACHE_TYPE type,
                             MTRR_STATE_RECORD* record = nullptr);

} // namespace pei
