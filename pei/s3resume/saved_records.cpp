#include "pei/s3resume/saved_records.h"

#include <algorithm>

#include "base/result.h"

namespace s3resume {
namespace {

using namespace pei;

std::span<const SAVED_RECORD> RecordsOf(const SAVED_RECORD_TABLE& table)
{
    return {std::begin(table.Records),
            std::find_if(std::begin(table.Records), std::end(table.Records),
                         [](const SAVED_RECORD& record) { return record.Size == 0; })};
}

Result<const SAVED_RECORD*> FindRecord(const SAVED_RECORD_TABLE& table, const EFI_GUID& guid)
{
    for (const SAVED_RECORD& record : RecordsOf(table)) {
        if (record.Guid == guid)
            return &record;
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS RestoreInPlace(const SAVED_RECORD& record)
{
    TRY(Require((record.Attributes & kRestoreInPlace) != 0, EFI_WRITE_PROTECTED));
    MoveBytes(PointerTo(record.Address), PointerTo(record.Copy), record.Size);
    return EFI_SUCCESS;
}

} // namespace

void SavedRecordTableStartup(SAVED_RECORD_TABLE& table)
{
    if (table.Signature != kSavedRecordSignature) {
        ClearBytes(&table, sizeof(table));
        table.Signature = kSavedRecordSignature;
    }
}

EFI_STATUS RestoreSavedRecord(const SAVED_RECORD_TABLE& table, const EFI_GUID& guid)
{
    const SAVED_RECORD* record = TRY(FindRecord(table, guid));
    return RestoreInPlace(*record);
}

EFI_STATUS RestoreSavedRecord(const SAVED_RECORD_TABLE& table, const EFI_GUID& guid,
                              MutableBytes buffer)
{
    const SAVED_RECORD* record = TRY(FindRecord(table, guid));
    TRY(Require(record->Size <= buffer.size(), EFI_BUFFER_TOO_SMALL));
    TRY(Require(record->Size == buffer.size(), EFI_BAD_BUFFER_SIZE));
    MoveBytes(buffer.data(), PointerTo(record->Copy), record->Size);
    return EFI_SUCCESS;
}

void RestoreInPlaceRecords(const SAVED_RECORD_TABLE& table)
{
    for (const SAVED_RECORD& record : RecordsOf(table))
        RestoreInPlace(record);
}

} // namespace s3resume
