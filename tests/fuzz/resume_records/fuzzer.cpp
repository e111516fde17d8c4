// Any bytes as the page in which the last boot saved what a resume from S3 restores. The last boot
// vouches for the addresses in it, so here they are made to fall within a block of memory.
#include <vector>

#include "base/byte_reader.h"
#include "pei/s3resume/saved_records.h"

using namespace s3resume;
using pei::SAVED_RECORD;

namespace {

constexpr size_t kMemorySize = 4096;

constexpr EFI_GUID kAskedFor[] = {pei::gS3ContextAddressGuid, pei::gS3ContextGuid,
                                  pei::gExecutorAddressGuid, pei::gExecutorDataGuid,
                                  pei::gMtrrStateRecordGuid};

// Each record's place and copy become offsets in `memory`, and its size what fits at both.
void PlaceWithin(SAVED_RECORD_TABLE& table, std::vector<uint8_t>& memory)
{
    for (SAVED_RECORD& record : table.Records) {
        const uint64_t address = record.Address % kMemorySize;
        const uint64_t copy = record.Copy % kMemorySize;
        const uint64_t room = kMemorySize - std::max(address, copy);
        if (record.Size > room)
            record.Size = room;
        record.Address = AddressOf(memory.data() + address);
        record.Copy = AddressOf(memory.data() + copy);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SAVED_RECORD_TABLE table = {};
    ByteReader input({data, size});
    CopyBytes(MutableBytesOf(table), *input.ReadBytes(std::min(input.Remaining(), sizeof(table))));
    std::vector<uint8_t> memory(kMemorySize);
    CopyBytes(memory, input.Rest());
    PlaceWithin(table, memory);

    SavedRecordTableStartup(table);
    for (const EFI_GUID& guid : kAskedFor) {
        uint64_t address = 0;
        RestoreSavedRecord(table, guid, MutableBytesOf(address));
        pei::ACPI_S3_CONTEXT context = {};
        RestoreSavedRecord(table, guid, MutableBytesOf(context));
        RestoreSavedRecord(table, guid);
    }
    RestoreInPlaceRecords(table);
    return 0;
}
