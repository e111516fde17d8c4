#include "standin/runtime/variable_store.h"

#include "base/caller_buffer.h"
#include "uefi/runtime_services.h"

namespace standin::runtime {
namespace {

constexpr uint32_t kAccess = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr uint32_t kSupported = EFI_VARIABLE_NON_VOLATILE | kAccess;
constexpr uint32_t kNotOffered = EFI_VARIABLE_HARDWARE_ERROR_RECORD |
                                 EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS |
                                 EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS;

// Of a name with its NUL and the data together.
constexpr size_t kMaxVariableSize = kMaxRecordSize - sizeof(VARIABLE_HEADER);

bool IsNonVolatile(uint32_t attributes)
{
    return (attributes & EFI_VARIABLE_NON_VOLATILE) != 0;
}

VARIABLE_KEY KeyOf(const char16_t* name, const EFI_GUID* vendor)
{
    return {*vendor, ViewOf(name, kMaxVariableSize)};
}

} // namespace

bool VariableStore::IsVisible(Record record) const
{
    return !atRuntime_ || (record.Header().Attributes & EFI_VARIABLE_RUNTIME_ACCESS) != 0;
}

std::optional<Record> VariableStore::Find(const VARIABLE_KEY& key) const
{
    const std::optional<Record> record = volatile_.Find(key);
    return record ? record : nonVolatile_.Find(key);
}

EFI_STATUS VariableStore::Get(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes,
                              size_t* dataSize, void* data) const
{
    if (!name || !vendor || !dataSize)
        return EFI_INVALID_PARAMETER;
    const std::optional<Record> record = Find(KeyOf(name, vendor));
    if (!record || !IsVisible(*record))
        return EFI_NOT_FOUND;
    if (attributes)
        *attributes = record->Header().Attributes;
    return DeliverBytes(record->Data(), data, *dataSize);
}

// Positions run through the non-volatile variables and then through the volatile ones.
size_t VariableStore::PositionOf(Record record) const
{
    if (IsNonVolatile(record.Header().Attributes))
        return nonVolatile_.PlaceOf(record.Key());
    return nonVolatile_.Count() + volatile_.PlaceOf(record.Key());
}

std::optional<Record> VariableStore::FirstVisibleFrom(size_t position) const
{
    const size_t split = nonVolatile_.Count();
    for (; position < split + volatile_.Count(); position++) {
        const Record record =
            position < split ? nonVolatile_.At(position) : volatile_.At(position - split);
        if (IsVisible(record))
            return record;
    }
    return std::nullopt;
}

EFI_STATUS VariableStore::GetNextName(size_t* nameSize, char16_t* name, EFI_GUID* vendor) const
{
    if (!nameSize || !name || !vendor)
        return EFI_INVALID_PARAMETER;
    const size_t capacity = *nameSize / sizeof(char16_t);
    const WideView previousName = ViewOf(name, capacity);
    if (previousName.size() == capacity)
        return EFI_INVALID_PARAMETER;

    size_t position = 0;
    if (!previousName.empty()) {
        const std::optional<Record> previous = Find({*vendor, previousName});
        if (!previous || !IsVisible(*previous))
            return EFI_INVALID_PARAMETER;
        position = PositionOf(*previous) + 1;
    }

    const Record next = TRY(Require(FirstVisibleFrom(position), EFI_NOT_FOUND));
    TRY(DeliverBytes(next.TerminatedName(), name, *nameSize));
    *vendor = next.Header().Vendor;
    return EFI_SUCCESS;
}

// Whether a variable with these attributes can be made now.
EFI_STATUS VariableStore::CheckAttributes(uint32_t attributes) const
{
    if ((attributes & kNotOffered) != 0)
        return EFI_UNSUPPORTED;
    const uint32_t required = atRuntime_ ? kSupported : EFI_VARIABLE_BOOTSERVICE_ACCESS;
    return Require((attributes & ~kSupported) == 0 && (attributes & required) == required,
                   EFI_INVALID_PARAMETER);
}

size_t VariableStore::CapacityFor(uint32_t attributes) const
{
    return IsNonVolatile(attributes) ? journal_.Capacity() : VariableTable::kCapacity;
}

// The value is `kept` and then `added`.
EFI_STATUS VariableStore::Store(const VARIABLE_KEY& key, uint32_t attributes, Bytes kept,
                                Bytes added)
{
    const size_t nameSize = (key.Name.size() + 1) * sizeof(char16_t);
    if (!FitsWithin(nameSize + kept.size(), added.size(), kMaxVariableSize))
        return EFI_INVALID_PARAMETER;

    const VARIABLE_HEADER header = {.Crc = 0,
                                    .Attributes = attributes,
                                    .NameSize = static_cast<uint32_t>(nameSize),
                                    .DataSize = static_cast<uint32_t>(kept.size() + added.size()),
                                    .Vendor = key.Vendor};
    const MutableBytes bytes = std::span(scratch_).first(RecordSize(header));
    ClearBytes(bytes.last(kRecordAlignment).data(), kRecordAlignment);
    ByteWriter(bytes).Write(header).Write(key.Name).Write(u'\0').Write(kept).Write(added);
    const Record record(bytes.data());

    VariableTable& table = IsNonVolatile(attributes) ? nonVolatile_ : volatile_;
    const VariableTable::PREVIEW outcome = table.Preview(record);
    if (outcome.Size() > CapacityFor(attributes))
        return EFI_OUT_OF_RESOURCES;
    if (IsNonVolatile(attributes)) {
        Journal::Seal(bytes);
        if (IsError(journal_.Commit(record, outcome)))
            return EFI_DEVICE_ERROR;
    }
    table.Apply(record);
    return EFI_SUCCESS;
}

EFI_STATUS VariableStore::Delete(std::optional<Record> old)
{
    if (!old || !IsVisible(*old))
        return EFI_NOT_FOUND;
    return Store(old->Key(), old->Header().Attributes, {}, {});
}

EFI_STATUS VariableStore::Set(const char16_t* name, const EFI_GUID* vendor, uint32_t attributes,
                              size_t dataSize, const void* data)
{
    if (!name || name[0] == 0 || !vendor || (dataSize > 0 && !data))
        return EFI_INVALID_PARAMETER;
    const VARIABLE_KEY key = KeyOf(name, vendor);
    const std::optional<Record> old = Find(key);
    if (atRuntime_ && old && IsVisible(*old) && !IsNonVolatile(old->Header().Attributes))
        return EFI_WRITE_PROTECTED;

    const bool append = (attributes & EFI_VARIABLE_APPEND_WRITE) != 0;
    if (!append && (dataSize == 0 || (attributes & kAccess) == 0))
        return Delete(old);

    attributes &= ~EFI_VARIABLE_APPEND_WRITE;
    TRY(CheckAttributes(attributes));
    if (old && old->Header().Attributes != attributes)
        return EFI_INVALID_PARAMETER;

    const Bytes oldValue = old ? old->Data() : Bytes();
    const Bytes value = BytesAt(data, dataSize);
    const bool unchanged = append ? value.empty() : BytesEqual(value, oldValue);
    return unchanged ? EFI_SUCCESS : Store(key, attributes, append ? oldValue : Bytes(), value);
}

EFI_STATUS VariableStore::QueryInfo(uint32_t attributes, uint64_t* maximumStorage,
                                    uint64_t* remainingStorage, uint64_t* maximumVariableSize) const
{
    if (!maximumStorage || !remainingStorage || !maximumVariableSize)
        return EFI_INVALID_PARAMETER;
    TRY(CheckAttributes(attributes & ~EFI_VARIABLE_APPEND_WRITE));

    *maximumStorage = CapacityFor(attributes);
    *remainingStorage =
        *maximumStorage - (IsNonVolatile(attributes) ? nonVolatile_ : volatile_).UsedBytes();
    *maximumVariableSize = kMaxVariableSize;
    return EFI_SUCCESS;
}

} // namespace standin::runtime
