// Sorting by a three-way comparison.
#pragma once

#include <algorithm>
#include <array>

// `compare(a, b)` is negative when a belongs before b. Equal elements end up in no particular
// order.
//
// A heap sort needs neither scratch nor stack, takes O(n log n) steps on any input, and stays
// within the range even when a comparison that ran out of memory contradicts an earlier one.
template <typename RANGE, typename COMPARE>
void SortElements(RANGE&& elements, COMPARE compare)
{
    const auto less = [&compare](const auto& a, const auto& b) { return compare(a, b) < 0; };
    std::make_heap(std::begin(elements), std::end(elements), less);
    std::sort_heap(std::begin(elements), std::end(elements), less);
}
