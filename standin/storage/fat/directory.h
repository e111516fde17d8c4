// The contents of one directory, held in memory and indexed by name.
#pragma once

#include "standin/storage/fat/chain.h"
#include "standin/storage/fat/name.h"

namespace standin::storage::fat {

// A file is known by the number of the slot that holds its entry.
using Slot = uint32_t;

// Every change is written to the disk at once, and does not happen if that fails.
class Directory {
public:
    Directory(Table& table, Chain& chain) : table_(table), chain_(chain) {}

    EFI_STATUS Load();

    const ENTRY& EntryAt(Slot slot) const { return slots_[slot]; }
    Name NameAt(Slot slot) const;

    // By the long name or the short one. "." and ".." are not found.
    std::optional<Slot> Find(WideView name) const;
    std::optional<Slot> FindLabel() const;

    // The first file or directory at or after `slot`.
    std::optional<Slot> Next(uint64_t slot) const;
    bool IsEmpty() const;

    // The entry gets a short name that is not in use, and a long one if that differs from `name`.
    Result<Slot> Add(WideView name, ENTRY entry);
    EFI_STATUS AddLabel(const ENTRY& entry) { return StatusOf(Insert({&entry, 1})); }
    EFI_STATUS Remove(Slot slot);

    // For changes that leave a file's names alone.
    EFI_STATUS Update(Slot slot, const ENTRY& entry) { return Store(slot, {&entry, 1}); }

private:
    // Enough for a file with the longest name.
    using SlotRun = std::array<ENTRY, kMaxLongNameSlots + 1>;

    // A short name is filed under the slot of its entry, a long name under the slot before that.
    struct INDEX_LINK {
        uint32_t Hash;
        Slot Next;
    };

    // A bucket for every two slots or so, so that a name is found in a step or two however many
    // the directory holds.
    static constexpr size_t kLeastBuckets = 64;
    static constexpr Slot kNoSlot = UINT32_MAX;

    std::span<const ENTRY> LongNameOf(Slot slot) const;
    Name NameFiledUnder(Slot key) const;
    void File(Slot key);
    void Unfile(Slot key);
    void Index(Slot slot);
    // Files every name anew, in as many buckets as the slots call for. Without the memory for them
    // the names stay where they are, which only takes longer to search.
    EFI_STATUS Rehash();
    Slot& BucketOf(uint32_t hash) const { return buckets_[hash % buckets_.Size()]; }

    ShortName ChooseShortName(WideView name) const;
    Slot FindRoom(size_t count);
    EFI_STATUS Grow(size_t slotCount);
    Result<Slot> Insert(std::span<const ENTRY> slots);
    EFI_STATUS Store(Slot first, std::span<const ENTRY> slots);

    Table& table_;
    Chain& chain_;
    Array<ENTRY> slots_;
    Array<INDEX_LINK> links_; // one for each slot
    Array<Slot> buckets_;

    // For each number of slots: no run of so many free ones begins before this.
    std::array<Slot, kMaxLongNameSlots + 2> searchFrom_ = {};
};

} // namespace standin::storage::fat
