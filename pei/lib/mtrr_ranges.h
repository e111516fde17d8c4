// Cache types, and lists of address ranges that have them.
#pragma once

#include <array>
#include <span>

#include "uefi/types.h"

namespace pei {

// The processor's encoding. Where MTRRs may overlap, the type with the lower number wins.
enum class CACHE_TYPE : uint32_t {
    Uncacheable = 0,
    WriteCombining = 1,
    WriteThrough = 4,
    WriteProtected = 5,
    WriteBack = 6,
};

constexpr size_t kMaxVariableMtrrs = 32;

struct MTRR_RANGE {
    uint64_t Base;
    uint64_t Length;
    CACHE_TYPE Type;

    constexpr uint64_t End() const { return Base + Length; }
    constexpr bool operator==(const MTRR_RANGE&) const = default;
};

// A list of ranges with room for what all variable MTRRs can cut the address space into.
class RangeList {
public:
    static constexpr size_t kCapacity = 2 * kMaxVariableMtrrs + 2;

    std::span<const MTRR_RANGE> Span() const { return {ranges_.data(), count_}; }
    const MTRR_RANGE* begin() const { return ranges_.data(); }
    const MTRR_RANGE* end() const { return ranges_.data() + count_; }
    size_t Count() const { return count_; }

    // EFI_OUT_OF_RESOURCES when the list is full.
    EFI_STATUS Append(const MTRR_RANGE& range);

    // Says whether the range was there.
    bool Remove(const MTRR_RANGE& range);

    // For a sorted list without gaps, which it keeps so: gives `range` its type, and joins
    // neighbours of one type. EFI_ALREADY_STARTED when that changes nothing.
    EFI_STATUS MergeRangeType(const MTRR_RANGE& range);

private:
    EFI_STATUS Extend(uint64_t start, uint64_t stop, CACHE_TYPE type);

    std::array<MTRR_RANGE, kCapacity> ranges_ = {};
    size_t count_ = 0;
};

} // namespace pei
