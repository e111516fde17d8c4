// A variable as one run of bytes, the same in memory and in the flash.
#pragma once

#include "base/byte_reader.h"

namespace standin::runtime {

// The name with its NUL follows, then the data, then zeros up to the alignment.
struct VARIABLE_HEADER {
    uint32_t Crc; // of all that follows it; set only for the flash
    uint32_t Attributes;
    uint32_t NameSize;
    uint32_t DataSize; // 0 in the flash notes a deletion
    EFI_GUID Vendor;
};
static_assert(sizeof(VARIABLE_HEADER) == 32);

constexpr size_t kRecordAlignment = 8;
constexpr size_t kMaxRecordSize = 64 * kKiB;
constexpr size_t kMinRecordSize = sizeof(VARIABLE_HEADER) + kRecordAlignment;

constexpr uint64_t RecordSize(const VARIABLE_HEADER& header)
{
    return AlignUp(sizeof(header) + uint64_t{header.NameSize} + header.DataSize, kRecordAlignment);
}

struct VARIABLE_KEY {
    EFI_GUID Vendor;
    WideView Name;
};

// A view of a well-formed record.
class Record {
public:
    explicit Record(const uint8_t* start) : start_(start) {}

    const VARIABLE_HEADER& Header() const
    {
        return *reinterpret_cast<const VARIABLE_HEADER*>(start_);
    }
    Bytes Whole() const { return {start_, RecordSize(Header())}; }
    Bytes TerminatedName() const { return {start_ + sizeof(VARIABLE_HEADER), Header().NameSize}; }
    Bytes Data() const
    {
        return Whole().subspan(sizeof(VARIABLE_HEADER) + Header().NameSize, Header().DataSize);
    }
    bool IsDeletion() const { return Header().DataSize == 0; }

    VARIABLE_KEY Key() const
    {
        const std::span<const char16_t> name = ElementsOf<char16_t>(TerminatedName());
        return {Header().Vendor, {name.data(), name.size() - 1}};
    }

private:
    const uint8_t* start_;
};

} // namespace standin::runtime
