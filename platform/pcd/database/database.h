// A checked view of one settings database in memory.
#pragma once

#include "base/byte_reader.h"
#include "platform/pcd/database/format.h"

namespace pcd {

// The UEFI variable that holds an entry's value.
struct VARIABLE_BINDING {
    const char16_t* Name;
    const EFI_GUID* Vendor;
    const PCD_VARIABLE_RECORD* Record;

    bool IsSameVariable(const VARIABLE_BINDING& other) const
    {
        return *Vendor == *other.Vendor && WideCompare(Name, other.Name) == 0;
    }
};

struct ENTRY {
    PCD_TOKEN_WORD Word;
    PCD_SIZE_ENTRY* Sizes; // only of a pointer entry

    // Where the value is. For an entry in a variable Storage holds the default; an entry of an
    // unknown kind has none of the three.
    std::optional<MutableBytes> Storage; // as long as the largest value
    std::optional<VARIABLE_BINDING> Variable;
    std::optional<uint32_t> VpdOffset;

    size_t MaxSize() const { return Sizes ? Sizes->MaxSize : Word.DatumSize(); }
    size_t Size() const { return Sizes && !VpdOffset ? Sizes->CurrentSize : MaxSize(); }
};

struct ENTRY_NAME {
    NarrowView Space;
    NarrowView Name;
};

using SkuDeltas = std::span<const PCD_SKU_DELTA>;

class Database {
public:
    // One without entries.
    Database() = default;

    // The size in memory of the database that `section` begins with.
    static Result<size_t> SizeInMemory(Bytes section);

    // EFI_VOLUME_CORRUPTED unless every table and every entry lies within `memory`.
    static Result<Database> Open(MutableBytes memory);

    // The same after copying the database from `section` into cleared memory of SizeInMemory.
    static Result<Database> Load(Bytes section, MutableBytes memory);

    size_t TokenCount() const { return words_.size(); }
    size_t PlainTokenCount() const { return words_.size() - exMap_.size(); }
    std::span<const PCD_EX_MAP_ENTRY> ExMap() const { return exMap_; }
    const EFI_GUID* GuidAt(size_t index) const
    {
        return index < guids_.size() ? &guids_[index] : nullptr;
    }

    // Indexes count from 0 in each database. A SKU's deltas may change any byte, so each call
    // checks.
    std::optional<ENTRY> EntryAt(size_t index) const;
    std::optional<ENTRY_NAME> NameAt(size_t index) const;

    uint64_t SkuId() const { return header_ ? header_->SystemSkuId : 0; }
    void SetSkuId(uint64_t id) { header_->SystemSkuId = id; }
    bool KnowsSku(uint64_t id) const;

    // The delta records behind the database in `section`, from which it was loaded.
    static Bytes DeltaRecordsIn(Bytes section);

    // EFI_NOT_FOUND when `records` hold nothing for the SKU, EFI_VOLUME_CORRUPTED for a bad record.
    Result<SkuDeltas> FindSkuDeltas(Bytes records, uint64_t id) const;
    void Apply(SkuDeltas deltas);

private:
    template <typename T>
    Result<std::span<const T>> Table(uint64_t offset, uint64_t count) const;

    template <typename CHAR>
    std::optional<std::basic_string_view<CHAR>> StringAt(uint32_t offset) const;

    std::optional<MutableBytes> StorageAt(uint32_t offset, size_t size, bool inStringTable) const;
    bool BindVariable(ENTRY& entry) const;
    size_t PointerRowOf(size_t index) const;

    MutableBytes memory_;
    PCD_DATABASE_HEADER* header_ = nullptr;
    std::span<const PCD_TOKEN_WORD> words_;
    std::span<const PCD_EX_MAP_ENTRY> exMap_;
    std::span<const EFI_GUID> guids_;
    std::span<const uint64_t> skuIds_;

    // Where the last count of pointer tokens ended, so that a walk through the tokens is linear.
    struct ROW_CURSOR {
        size_t Index = 0;
        size_t Rows = 0;
    };
    mutable ROW_CURSOR rowCursor_;
};

} // namespace pcd
