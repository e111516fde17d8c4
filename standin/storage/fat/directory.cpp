#include "standin/storage/fat/directory.h"

#include <bit>

#include "base/scope.h"

namespace standin::storage::fat {

EFI_STATUS Directory::Load()
{
    const uint64_t count = chain_.Capacity() / sizeof(ENTRY);
    TRY(Require(count > 0 && count <= kMaxDirectorySlots, EFI_VOLUME_CORRUPTED));
    TRY(Allocated(slots_.Resize(count) && links_.Resize(count)));
    TRY(chain_.Read(0, MutableBytesOf(slots_)));

    // Whatever follows the end mark is meaningless, and must not come to life when the mark moves.
    ENTRY* end = std::find_if(slots_.begin(), slots_.end(),
                              [](const ENTRY& slot) { return slot.Name[0] == kEndMark; });
    ClearBytes(end, (slots_.end() - end) * sizeof(ENTRY));

    buckets_ = Array<Slot>();
    return Rehash();
}

EFI_STATUS Directory::Rehash()
{
    const size_t count = std::bit_ceil(std::max(kLeastBuckets, slots_.Size() / 2));
    if (count == buckets_.Size())
        return EFI_SUCCESS;
    Array<Slot> buckets;
    if (!buckets.Resize(count))
        return buckets_.Size() != 0 ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    std::fill(buckets.begin(), buckets.end(), kNoSlot);
    buckets_ = std::move(buckets);
    for (std::optional<Slot> slot = Next(0); slot; slot = Next(*slot + 1))
        Index(*slot);
    return EFI_SUCCESS;
}

std::span<const ENTRY> Directory::LongNameOf(Slot slot) const
{
    return slots_.Span().first(slot).last(CountLongNameSlots(slots_.Span().first(slot + 1)));
}

Name Directory::NameAt(Slot slot) const
{
    Name name = DecodeLongName(LongNameOf(slot));
    if (!IsValidName(name) || TrimName(name).empty())
        name = DecodeShortName(slots_[slot]);
    return name;
}

Name Directory::NameFiledUnder(Slot key) const
{
    return slots_[key].IsLongName() ? NameAt(key + 1) : DecodeShortName(slots_[key]);
}

void Directory::File(Slot key)
{
    const uint32_t hash = HashName(TrimName(NameFiledUnder(key)));
    links_[key] = {.Hash = hash, .Next = std::exchange(BucketOf(hash), key)};
}

void Directory::Unfile(Slot key)
{
    Slot* link = &BucketOf(links_[key].Hash);
    while (*link != key && *link != kNoSlot)
        link = &links_[*link].Next;
    if (*link == key)
        *link = links_[key].Next;
}

void Directory::Index(Slot slot)
{
    if (!slots_[slot].IsFileOrDirectory() || slots_[slot].IsDot())
        return;
    File(slot);
    if (!LongNameOf(slot).empty())
        File(slot - 1);
}

std::optional<Slot> Directory::Find(WideView name) const
{
    const uint32_t hash = HashName(name);
    for (Slot key = BucketOf(hash); key != kNoSlot; key = links_[key].Next) {
        if (links_[key].Hash == hash && NamesMatch(TrimName(NameFiledUnder(key)), name))
            return slots_[key].IsLongName() ? key + 1 : key;
    }
    return std::nullopt;
}

std::optional<Slot> Directory::FindLabel() const
{
    const ENTRY* label = std::find_if(slots_.begin(), slots_.end(),
                                      [](const ENTRY& slot) { return slot.IsLabel(); });
    return label != slots_.end() ? std::optional<Slot>(label - slots_.begin()) : std::nullopt;
}

std::optional<Slot> Directory::Next(uint64_t slot) const
{
    for (; slot < slots_.Size() && slots_[slot].Name[0] != kEndMark; slot++) {
        if (slots_[slot].IsFileOrDirectory())
            return slot;
    }
    return std::nullopt;
}

bool Directory::IsEmpty() const
{
    return std::none_of(slots_.begin(), slots_.end(), [](const ENTRY& slot) {
        return slot.IsFileOrDirectory() && !slot.IsDot();
    });
}

// It ends, since there are more tails than a directory has slots.
ShortName Directory::ChooseShortName(WideView name) const
{
    for (unsigned attempt = 0;; attempt++) {
        const std::optional<ShortName> proposal = ProposeShortName(name, attempt);
        if (proposal && !Find(DecodeShortName({.Name = *proposal})))
            return *proposal;
    }
}

Result<Slot> Directory::Add(WideView name, ENTRY entry)
{
    entry.Name = ChooseShortName(name);
    entry.CaseFlags = 0;
    const size_t longSlots = WideView(DecodeShortName(entry)) == name ? 0 : LongNameSlotsFor(name);
    SlotRun run;
    EncodeLongName(name, entry.Name, std::span(run).first(longSlots));
    run[longSlots] = entry;
    return Insert(std::span(run).first(longSlots + 1));
}

// The first of `count` free slots in a row, counting those that growth would add.
Slot Directory::FindRoom(size_t count)
{
    Slot first = searchFrom_[count];
    for (Slot slot = first; slot < first + count && slot < slots_.Size(); slot++) {
        if (!slots_[slot].IsFree())
            first = slot + 1;
    }
    return searchFrom_[count] = first;
}

EFI_STATUS Directory::Grow(size_t slotCount)
{
    TRY(Require(slotCount <= kMaxDirectorySlots, EFI_VOLUME_FULL));
    const size_t oldCount = slots_.Size();
    const uint64_t oldSize = oldCount * sizeof(ENTRY);
    TRY(chain_.Grow(slotCount * sizeof(ENTRY)));
    Deferred giveBack([&] {
        chain_.Shrink(oldSize);
        slots_.Truncate(oldCount);
    });

    const size_t count = chain_.Capacity() / sizeof(ENTRY);
    TRY(Allocated(links_.Resize(count) && slots_.Resize(count)));
    TRY(chain_.Write(oldSize, BytesOf(slots_).subspan(oldSize)));
    TRY(table_.Flush());
    giveBack.Dismiss();
    return Rehash();
}

Result<Slot> Directory::Insert(std::span<const ENTRY> slots)
{
    const Slot first = FindRoom(slots.size());
    if (first + slots.size() > slots_.Size())
        TRY(Grow(first + slots.size()));
    TRY(Store(first, slots));
    const Slot slot = first + slots.size() - 1;
    Index(slot);
    return slot;
}

EFI_STATUS Directory::Remove(Slot slot)
{
    const size_t longSlots = LongNameOf(slot).size();
    const Slot first = slot - longSlots;
    SlotRun run;
    for (size_t i = 0; i <= longSlots; i++) {
        run[i] = slots_[first + i];
        run[i].Name[0] = kDeletedMark;
    }
    TRY(Store(first, std::span(run).first(longSlots + 1)));

    Unfile(slot);
    if (longSlots > 0)
        Unfile(slot - 1);
    for (Slot count = 1; count < searchFrom_.size(); count++)
        searchFrom_[count] = std::min(searchFrom_[count], first - std::min(first, count - 1));
    return EFI_SUCCESS;
}

// Writes whole sectors, and with them the slot that follows, which may be the new end mark.
EFI_STATUS Directory::Store(Slot first, std::span<const ENTRY> slots)
{
    const std::span<ENTRY> place = slots_.Span().subspan(first, slots.size());
    SlotRun before;
    std::copy(place.begin(), place.end(), before.begin());
    std::copy(slots.begin(), slots.end(), place.begin());

    const uint32_t sectorSize = table_.Geometry().SectorSize;
    const Bytes all = BytesOf(slots_);
    const size_t from = AlignDown(first * sizeof(ENTRY), sectorSize);
    const size_t to =
        std::min(AlignUp((first + slots.size() + 1) * sizeof(ENTRY), sectorSize), all.size());
    const EFI_STATUS status = chain_.Write(from, all.first(to).subspan(from));
    if (IsError(status))
        std::copy_n(before.begin(), place.size(), place.begin());
    return status;
}

} // namespace standin::storage::fat
