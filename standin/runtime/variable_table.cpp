#include "standin/runtime/variable_table.h"

#include <algorithm>

namespace standin::runtime {
namespace {

int64_t Compare(const VARIABLE_KEY& a, const VARIABLE_KEY& b)
{
    const int64_t vendors = CompareBytes(&a.Vendor, &b.Vendor, sizeof(EFI_GUID));
    return vendors != 0 ? vendors : a.Name.compare(b.Name);
}

} // namespace

size_t VariableTable::PlaceOf(const VARIABLE_KEY& key) const
{
    const auto isBefore = [&](uint32_t offset) {
        return Compare(Record(&records_[offset]).Key(), key) < 0;
    };
    return std::partition_point(offsets_.begin(), offsets_.begin() + count_, isBefore) -
           offsets_.begin();
}

VariableTable::RANGE VariableTable::RangeOf(const VARIABLE_KEY& key) const
{
    const size_t place = PlaceOf(key);
    const bool found = place < count_ && Compare(At(place).Key(), key) == 0;
    return {place, found ? place + 1 : place};
}

std::optional<Record> VariableTable::Find(const VARIABLE_KEY& key) const
{
    const RANGE range = RangeOf(key);
    return range.First < range.End ? std::optional(At(range.First)) : std::nullopt;
}

VariableTable::PREVIEW VariableTable::Preview(Record record) const
{
    const RANGE old = RangeOf(record.Key());
    const Bytes all = Bytes(records_).first(UsedBytes());
    return {{all.first(offsets_[old.First]), record.IsDeletion() ? Bytes() : record.Whole(),
             all.subspan(offsets_[old.End])}};
}

void VariableTable::Apply(Record record)
{
    const RANGE old = RangeOf(record.Key());
    const Bytes added = record.IsDeletion() ? Bytes() : record.Whole();
    const uint32_t start = offsets_[old.First];
    const uint32_t oldEnd = offsets_[old.End];
    const uint32_t newEnd = start + added.size();

    if (newEnd != oldEnd) {
        MoveBytes(records_.data() + newEnd, records_.data() + oldEnd, UsedBytes() - oldEnd);

        const size_t follower = added.empty() ? old.First : old.First + 1;
        const size_t moved = count_ + 1 - old.End;
        MoveBytes(&offsets_[follower], &offsets_[old.End], moved * sizeof(uint32_t));
        for (uint32_t& offset : std::span(offsets_).subspan(follower, moved))
            offset += newEnd - oldEnd;
        count_ = follower + moved - 1;
    }
    CopyBytes(std::span(records_).subspan(start), added);
}

} // namespace standin::runtime
