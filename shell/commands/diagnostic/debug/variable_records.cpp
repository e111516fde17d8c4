#include "shell/commands/diagnostic/debug/variable_records.h"

#include "base/byte_reader.h"
#include "base/checksum.h"

namespace shell::debug1 {
namespace {

// A record is: these sizes, the name with its NUL, the properties, the data, and a CRC of it all.
struct RECORD_SIZES {
    uint32_t NameSize;
    uint32_t DataSize;
};

struct RECORD_PROPERTIES {
    EFI_GUID Vendor;
    uint32_t Attributes;
};

constexpr size_t kFixedSize = sizeof(RECORD_SIZES) + sizeof(RECORD_PROPERTIES) + sizeof(uint32_t);
static_assert(kFixedSize == 32);

Result<VARIABLE_RECORD> DecodeRecord(ByteReader& file)
{
    const Bytes start = file.Rest();
    const RECORD_SIZES sizes = TRY(Require(file.Read<RECORD_SIZES>(), EFI_VOLUME_CORRUPTED));
    const auto name = file.ReadBytes(sizes.NameSize);
    const auto properties = file.Read<RECORD_PROPERTIES>();
    const auto data = file.ReadBytes(sizes.DataSize);
    const Bytes covered = start.first(start.size() - file.Remaining());
    TRY(Require(name && properties && data && file.Read<uint32_t>() == Crc32(covered),
                EFI_VOLUME_CORRUPTED));

    // A copy, because a record may lie at an odd address.
    const auto aligned = TRY(Allocated(PoolArray<uint8_t>::CopyOf(*name)));
    const auto text = ByteReader(aligned).ReadText<char16_t>();
    TRY(Require(text && !text->empty() && name->size() % sizeof(char16_t) == 0,
                EFI_VOLUME_CORRUPTED));
    WideString copy = TRY(Allocated(WideString(*text)));
    return VARIABLE_RECORD{std::move(copy), properties->Vendor, properties->Attributes, *data};
}

} // namespace

Result<PoolArray<uint8_t>> EncodeVariableRecord(const VARIABLE_RECORD& variable)
{
    const Bytes name = variable.Name.TerminatedBytes();
    const size_t size = kFixedSize + name.size() + variable.Data.size();
    auto record = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(size)));
    ByteWriter writer(record);
    writer.Write(RECORD_SIZES{static_cast<uint32_t>(name.size()),
                              static_cast<uint32_t>(variable.Data.size())});
    writer.Write(name).Write(RECORD_PROPERTIES{variable.Vendor, variable.Attributes});
    writer.Write(variable.Data);
    writer.Write(Crc32(writer.Written()));
    return record;
}

Result<Array<VARIABLE_RECORD>> DecodeVariableRecords(Bytes file)
{
    Array<VARIABLE_RECORD> variables;
    for (ByteReader reader(file); !reader.AtEnd();) {
        VARIABLE_RECORD variable = TRY(DecodeRecord(reader));
        TRY(Allocated(variables.Append(std::move(variable))));
    }
    return variables;
}

} // namespace shell::debug1
