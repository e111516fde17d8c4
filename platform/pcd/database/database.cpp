#include "platform/pcd/database/database.h"

#include <algorithm>

namespace pcd {

Result<size_t> Database::SizeInMemory(Bytes section)
{
    const auto header = ReadAt<PCD_DATABASE_HEADER>(section);
    if (!header || header->Length < sizeof(*header) || header->Length > section.size())
        return EFI_VOLUME_CORRUPTED;
    return size_t{header->Length} + header->UninitDataSize;
}

template <typename T>
Result<std::span<const T>> Database::Table(uint64_t offset, uint64_t count) const
{
    const std::span<const T> rows = ElementsOf<T>(TailOf(memory_, offset));
    TRY(Require(count <= rows.size(), EFI_VOLUME_CORRUPTED));
    return rows.first(count);
}

Result<Database> Database::Open(MutableBytes memory)
{
    Database database;
    const size_t size = TRY(SizeInMemory(memory));
    database.memory_ = TRY(Require(Slice(memory, 0, size), EFI_VOLUME_CORRUPTED));
    const auto* header = database.header_ = OverlayAt<PCD_DATABASE_HEADER>(memory);
    TRY(Require(header->ExTokenCount <= header->LocalTokenCount, EFI_VOLUME_CORRUPTED));

    database.words_ =
        TRY(database.Table<PCD_TOKEN_WORD>(header->LocalTokenTableOffset, header->LocalTokenCount));
    database.exMap_ =
        TRY(database.Table<PCD_EX_MAP_ENTRY>(header->ExMapTableOffset, header->ExTokenCount));
    database.guids_ =
        TRY(database.Table<EFI_GUID>(header->GuidTableOffset, header->GuidTableCount));
    const auto skuCount = TRY(database.Table<uint64_t>(header->SkuIdTableOffset, 1));
    database.skuIds_ =
        TRY(database.Table<uint64_t>(header->SkuIdTableOffset + sizeof(uint64_t), skuCount[0]));

    for (size_t index = 0; index < database.TokenCount(); index++)
        TRY(Require(database.EntryAt(index), EFI_VOLUME_CORRUPTED));
    return database;
}

Result<Database> Database::Load(Bytes section, MutableBytes memory)
{
    TRY(SizeInMemory(section));
    CopyBytes(memory, section.first(ReadAt<PCD_DATABASE_HEADER>(section)->Length));
    return Open(memory);
}

template <typename CHAR>
std::optional<std::basic_string_view<CHAR>> Database::StringAt(uint32_t offset) const
{
    return ByteReader(TailOf(memory_, uint64_t{header_->StringTableOffset} + offset))
        .ReadText<CHAR>();
}

std::optional<MutableBytes> Database::StorageAt(uint32_t offset, size_t size,
                                                bool inStringTable) const
{
    if (!inStringTable)
        return Slice(memory_, offset, size);
    const auto inner = ReadAt<uint32_t>(memory_, offset);
    return inner ? Slice(memory_, uint64_t{header_->StringTableOffset} + *inner, size)
                 : std::nullopt;
}

bool Database::BindVariable(ENTRY& entry) const
{
    const auto* record = OverlayAt<PCD_VARIABLE_RECORD>(memory_, entry.Word.Offset());
    if (!record)
        return false;
    const auto name = StringAt<char16_t>(record->NameOffset);
    const EFI_GUID* vendor = GuidAt(record->GuidIndex);
    entry.Storage = StorageAt(record->DefaultOffset, entry.MaxSize(),
                              entry.Word.Kind() == STORAGE_KIND::HiiWithString);
    if (!name || !vendor || !entry.Storage)
        return false;
    entry.Variable = {name->data(), vendor, record};
    return true;
}

// The pointer tokens before this one: its row in the size table.
size_t Database::PointerRowOf(size_t index) const
{
    if (index < rowCursor_.Index)
        rowCursor_ = {};
    for (; rowCursor_.Index < index; rowCursor_.Index++)
        rowCursor_.Rows += words_[rowCursor_.Index].IsPointer();
    return rowCursor_.Rows;
}

std::optional<ENTRY> Database::EntryAt(size_t index) const
{
    if (index >= words_.size())
        return std::nullopt;

    ENTRY entry = {.Word = words_[index]};
    if (entry.Word.IsPointer()) {
        const size_t row = PointerRowOf(index);
        entry.Sizes = OverlayAt<PCD_SIZE_ENTRY>(memory_, header_->SizeTableOffset +
                                                             row * sizeof(PCD_SIZE_ENTRY));
        if (!entry.Sizes)
            return std::nullopt;
    }

    bool inBounds = true;
    switch (const STORAGE_KIND kind = entry.Word.Kind()) {
    case STORAGE_KIND::Data:
    case STORAGE_KIND::String:
        entry.Storage =
            StorageAt(entry.Word.Offset(), entry.MaxSize(), kind == STORAGE_KIND::String);
        inBounds = entry.Storage.has_value();
        break;
    case STORAGE_KIND::Vpd:
        entry.VpdOffset = ReadAt<uint32_t>(memory_, entry.Word.Offset());
        inBounds = entry.VpdOffset.has_value();
        break;
    case STORAGE_KIND::Hii:
    case STORAGE_KIND::HiiWithString:
        inBounds = BindVariable(entry);
        break;
    }
    return inBounds && entry.Size() <= entry.MaxSize() ? std::optional(entry) : std::nullopt;
}

std::optional<ENTRY_NAME> Database::NameAt(size_t index) const
{
    if (index >= words_.size() || header_->NameTableOffset == 0)
        return std::nullopt;
    const auto row =
        ReadAt<PCD_NAME_ENTRY>(memory_, header_->NameTableOffset + index * sizeof(PCD_NAME_ENTRY));
    const auto space = row ? StringAt<char>(row->TokenSpaceNameOffset) : std::nullopt;
    const auto name = row ? StringAt<char>(row->PcdNameOffset) : std::nullopt;
    return space && name ? std::optional(ENTRY_NAME{*space, *name}) : std::nullopt;
}

bool Database::KnowsSku(uint64_t id) const
{
    return std::find(skuIds_.begin(), skuIds_.end(), id) != skuIds_.end();
}

Bytes Database::DeltaRecordsIn(Bytes section)
{
    const auto header = ReadAt<PCD_DATABASE_HEADER>(section);
    return header ? TailOf(section, AlignUp(size_t{header->Length}, kDeltaRecordAlignment))
                  : Bytes();
}

Result<SkuDeltas> Database::FindSkuDeltas(Bytes records, uint64_t id) const
{
    ByteReader reader(records);
    while (const auto record = reader.Read<PCD_SKU_DELTA_RECORD>()) {
        TRY(Require(record->Length >= sizeof(*record), EFI_VOLUME_CORRUPTED));
        const Bytes body =
            TRY(Require(reader.ReadBytes(record->Length - sizeof(*record)), EFI_VOLUME_CORRUPTED));
        reader.Align(kDeltaRecordAlignment);
        if (record->SkuId != id || record->SecondId != 0)
            continue;

        const SkuDeltas deltas = ElementsOf<PCD_SKU_DELTA>(body);
        for (const PCD_SKU_DELTA delta : deltas)
            TRY(Require(delta.Offset() < memory_.size(), EFI_VOLUME_CORRUPTED));
        return deltas;
    }
    return EFI_NOT_FOUND;
}

void Database::Apply(SkuDeltas deltas)
{
    for (const PCD_SKU_DELTA delta : deltas)
        WriteAt(memory_, delta.Offset(), delta.Value());
    rowCursor_ = {}; // a delta may make a token a pointer, or no longer one
}

} // namespace pcd
