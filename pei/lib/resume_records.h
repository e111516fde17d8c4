// What a boot leaves behind for a resume from suspend to RAM, and what the resume hands on.
#pragma once

#include "base/machine.h"

namespace pei {

constexpr uint32_t kSavedRecordSignature = Signature("LBGS");
constexpr uint32_t kRestoreInPlace = 1 << 0;

struct [[gnu::packed]] SAVED_RECORD {
    EFI_GUID Guid;
    uint64_t Address; // where the data belongs
    uint64_t Copy;
    uint32_t Size; // 0 ends the table
    uint32_t Attributes;
    uint32_t Unused;
};
static_assert(sizeof(SAVED_RECORD) == 44);

// It fills the page kSavedRecordTable.
struct [[gnu::packed]] SAVED_RECORD_TABLE {
    uint32_t Signature;
    uint64_t Unused;
    SAVED_RECORD Records[92];
};
static_assert(sizeof(SAVED_RECORD_TABLE) == 0xFDC);

inline constexpr EFI_GUID gS3ContextAddressGuid = "af9ffd67-ec10-488a-9dfc-6cbf5ee22c2e"_guid;
inline constexpr EFI_GUID gS3ContextGuid = "0ef98d3a-3e33-497a-a401-77be3eb74f38"_guid;
inline constexpr EFI_GUID gExecutorAddressGuid = "3079818c-46d4-4a73-aef3-e3e46cf1eedb"_guid;
inline constexpr EFI_GUID gExecutorDataGuid = "79cb58c4-ac51-442f-afd7-98e47d2e9908"_guid;
inline constexpr EFI_GUID gMtrrStateRecordGuid = "d77baa84-b332-4463-9f1d-ce8100fe7f35"_guid;

struct ACPI_S3_CONTEXT {
    uint64_t Facs;
    uint64_t Unused[2];
    uint64_t BootScriptStackBase;
    uint64_t BootScriptStackSize;
};
static_assert(sizeof(ACPI_S3_CONTEXT) == 40);

// It is called with the ACPI_S3_CONTEXT and a RESUME_RETURN_STATE.
struct BOOT_SCRIPT_EXECUTOR {
    uint64_t EntryPoint;
};

// The executor sets the status and the transfer, and calls the entry point as it was called itself.
struct [[gnu::packed]] RESUME_RETURN_STATE {
    uint16_t ReturnCs;
    uint64_t ReturnStatus;
    uint64_t ReturnEntryPoint;
    uint64_t ReturnStackPointer;
    uint64_t TransferToRealMode; // takes the 16-bit waking vector
    DESCRIPTOR_TABLE_REGISTER Idtr;
};
static_assert(sizeof(RESUME_RETURN_STATE) == 44);

} // namespace pei
