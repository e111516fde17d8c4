// Reading the table in which the last boot saved what a resume needs.
#pragma once

#include "base/memory.h"
#include "pei/lib/resume_records.h"

namespace s3resume {

using pei::SAVED_RECORD_TABLE;

// A page without the signature becomes an empty table.
void SavedRecordTableStartup(SAVED_RECORD_TABLE& table);

// Copies a record back to its address. EFI_WRITE_PROTECTED unless it is marked for that.
EFI_STATUS RestoreSavedRecord(const SAVED_RECORD_TABLE& table, const EFI_GUID& guid);

// Copies it into `buffer` instead, which it must fill exactly.
EFI_STATUS RestoreSavedRecord(const SAVED_RECORD_TABLE& table, const EFI_GUID& guid,
                              MutableBytes buffer);

void RestoreInPlaceRecords(const SAVED_RECORD_TABLE& table);

} // namespace s3resume
