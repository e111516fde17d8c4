// The part of a resume that concerns management mode (MM), in a firmware that has such code.
#pragma once

#include "base/result.h"
#include "pei/s3resume/saved_records.h"
#include "uefi/ppi/management_mode.h"
#include "uefi/ppi/mp_services.h"

inline constexpr EFI_GUID gRunOnAllCpusPpiGuid = "7d3a41c8-65e9-4b02-a8f7-19c4e2b06d53"_guid;

struct RUN_ON_ALL_CPUS_PPI {
    static constexpr const EFI_GUID& kGuid = gRunOnAllCpusPpiGuid;

    // On the calling processor too. A time-out of 0 is none.
    EFI_STATUS(*Run)
    (RUN_ON_ALL_CPUS_PPI* self, EFI_AP_PROCEDURE procedure, size_t timeoutMicroseconds,
     void* argument);
};

namespace s3resume {

// Its data is an EFI_MMRAM_DESCRIPTOR, whose region begins with the MM_S3_RESUME_STATE.
inline constexpr const EFI_GUID& gMmRamHobGuid = pei::gS3ContextAddressGuid;

inline constexpr EFI_GUID gS3MmInitDonePpiGuid = "8f9d4825-797d-48fc-8471-845025792ef6"_guid;

struct [[gnu::packed]] MM_S3_RESUME_STATE {
    static constexpr uint64_t kSignature = ::Signature("SMMS3_64");

    uint64_t Signature;
    uint64_t EntryPoint;
    uint64_t StackBase;
    uint64_t StackSize;
    uint64_t Unused[3];
    uint16_t ReturnCs;
    uint64_t ReturnEntryPoint;
    uint64_t ReturnContext1;
    uint64_t ReturnContext2;
    uint64_t ReturnStackPointer;
};
static_assert(sizeof(MM_S3_RESUME_STATE) == 90);

bool HasManagementMode();

// Opens MM's memory, and restores the MTRRs of every processor.
Result<MM_S3_RESUME_STATE*> PrepareManagementMode(const SAVED_RECORD_TABLE& table);

// Lets every processor enter MM once, and then locks its memory.
EFI_STATUS FinishManagementMode();

// Nothing happens where there is no way to reach MM.
void SignalToMm(const EFI_GUID& event);

} // namespace s3resume
