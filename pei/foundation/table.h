// A list in PEI pool that can be moved with the heap.
#pragma once

#include "base/pool.h"
#include "pei/foundation/address_map.h"

namespace pei {

// Pool is scarce before memory is installed and never comes back, so it grows by a fixed step.
// Code that calls a PEIM while walking one goes by index: the PEIM may make it grow.
template <typename T, size_t Step>
class Table {
public:
    size_t Count() const { return count_; }
    T& operator[](size_t index) const { return items_[index]; }
    T* begin() const { return items_; }
    T* end() const { return items_ + count_; }

    EFI_STATUS Append(const T& item)
    {
        if (count_ == capacity_) {
            void* grown = PoolResize(capacity_ * sizeof(T), (capacity_ + Step) * sizeof(T), items_);
            items_ = static_cast<T*>(TRY(Allocated(grown)));
            capacity_ += Step;
        }
        items_[count_++] = item;
        return EFI_SUCCESS;
    }

    void Truncate(size_t count) { count_ = count; }

    // Follows the list itself, not what its items point to.
    void Rebase(const AddressMap& moved) { moved.Rebase(items_); }

private:
    T* items_ = nullptr;
    size_t count_ = 0;
    size_t capacity_ = 0;
};

} // namespace pei
