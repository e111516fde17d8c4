// Variables in memory, sorted by vendor and name, so that a look-up is a binary search and an
// update never disturbs an enumeration.
#pragma once

#include <array>

#include "standin/runtime/variable_record.h"

namespace standin::runtime {

// It holds no pointers, and so needs no care when the operating system moves it.
class VariableTable {
public:
    static constexpr size_t kCapacity = 256 * kKiB;

    // Clearing half a megabyte would only slow every start down.
    VariableTable() { offsets_[0] = 0; }

    void Clear() { count_ = 0; }

    size_t Count() const { return count_; }
    size_t UsedBytes() const { return offsets_[count_]; }
    Record At(size_t index) const { return Record(&records_[offsets_[index]]); }

    // The index at which the key is, or belongs.
    size_t PlaceOf(const VARIABLE_KEY& key) const;

    std::optional<Record> Find(const VARIABLE_KEY& key) const;

    // What the table will hold once the record is applied, in three pieces.
    struct PREVIEW {
        std::array<Bytes, 3> Pieces;

        size_t Size() const { return Pieces[0].size() + Pieces[1].size() + Pieces[2].size(); }
    };
    PREVIEW Preview(Record record) const;

    // Adds, replaces or deletes. The preview must fit the capacity.
    void Apply(Record record);

private:
    // The indexes [First, End) of the record with a key, empty when there is none.
    struct RANGE {
        size_t First;
        size_t End;
    };
    RANGE RangeOf(const VARIABLE_KEY& key) const;

    size_t count_ = 0;
    std::array<uint32_t, kCapacity / kMinRecordSize + 1> offsets_; // and one for the end
    alignas(kRecordAlignment) std::array<uint8_t, kCapacity> records_;
};

} // namespace standin::runtime
