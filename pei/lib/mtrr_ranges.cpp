#include "pei/lib/mtrr_ranges.h"

#include <algorithm>

#include "base/result.h"

namespace pei {

EFI_STATUS RangeList::Append(const MTRR_RANGE& range)
{
    if (count_ == kCapacity)
        return EFI_OUT_OF_RESOURCES;
    ranges_[count_++] = range;
    return EFI_SUCCESS;
}

bool RangeList::Remove(const MTRR_RANGE& range)
{
    const size_t before = count_;
    count_ = std::remove(ranges_.data(), ranges_.data() + count_, range) - ranges_.data();
    return count_ != before;
}

EFI_STATUS RangeList::MergeRangeType(const MTRR_RANGE& range)
{
    RangeList merged;
    for (const MTRR_RANGE& old : *this) {
        const uint64_t start = std::clamp(range.Base, old.Base, old.End());
        const uint64_t stop = std::clamp(range.End(), start, old.End());
        TRY(merged.Extend(old.Base, start, old.Type));
        TRY(merged.Extend(start, stop, range.Type));
        TRY(merged.Extend(stop, old.End(), old.Type));
    }
    if (std::equal(begin(), end(), merged.begin(), merged.end()))
        return EFI_ALREADY_STARTED;
    *this = merged;
    return EFI_SUCCESS;
}

EFI_STATUS RangeList::Extend(uint64_t start, uint64_t stop, CACHE_TYPE type)
{
    if (start == stop)
        return EFI_SUCCESS;
    if (count_ == 0 || ranges_[count_ - 1].Type != type)
        return Append({start, stop - start, type});
    ranges_[count_ - 1].Length += stop - start;
    return EFI_SUCCESS;
}

} // namespace pei
