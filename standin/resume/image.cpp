// The ResumeRecords image: saves what S3ResumePeim needs after a wake. It starts after Tables.
#include "base/driver/image_entry.h"
#include "base/dxe/acpi.h"
#include "base/memory.h"
#include "pei/lib/memory_layout.h"
#include "pei/lib/resume_records.h"

// In x64/executor.S.
extern "C" const uint8_t ExecutorCode[], ExecutorCodeEnd[];

namespace standin::resume {
namespace {

using namespace pei;

constexpr uint64_t kHighestRealModeAddress = 0x9FFFF;
constexpr size_t kExecutorRoom = 0x200;
constexpr size_t kBootScriptStackSize = 0x200;

struct RESUME_DATA {
    uint64_t ContextAddress;
    ACPI_S3_CONTEXT Context;
    uint64_t ExecutorAddress;
    BOOT_SCRIPT_EXECUTOR Executor;
};

struct RESUME_PAGE {
    uint8_t Code[kExecutorRoom];
    RESUME_DATA Live;
    RESUME_DATA Copy;
    uint8_t Stack[kBootScriptStackSize];
};
static_assert(sizeof(RESUME_PAGE) <= EFI_PAGE_SIZE);

EFI_STATUS Start()
{
    const uint64_t facs = TRY(FindAcpiTable<ACPI_FADT_LINKS>(kFadtSignature))->Facs;
    uint64_t address = kHighestRealModeAddress;
    TRY(gBootServices->AllocatePages(AllocateMaxAddress, EfiACPIMemoryNVS, 1, &address));

    RESUME_PAGE& page = *PointerTo<RESUME_PAGE>(address);
    CopyBytes(page.Code, {ExecutorCode, ExecutorCodeEnd});
    page.Copy = page.Live = {
        .ContextAddress = AddressOf(&page.Live.Context),
        .Context = {.Facs = facs,
                    .BootScriptStackBase = AddressOf(page.Stack),
                    .BootScriptStackSize = sizeof(page.Stack)},
        .ExecutorAddress = AddressOf(&page.Live.Executor),
        .Executor = {AddressOf(page.Code)},
    };

    const auto record = [&](const EFI_GUID& guid, auto RESUME_DATA::*field, uint32_t attributes) {
        return SAVED_RECORD{guid, AddressOf(&(page.Live.*field)), AddressOf(&(page.Copy.*field)),
                            sizeof(page.Live.*field), attributes};
    };
    *PointerTo<SAVED_RECORD_TABLE>(kSavedRecordTable.Base) = {
        .Signature = kSavedRecordSignature,
        .Records = {record(gS3ContextAddressGuid, &RESUME_DATA::ContextAddress, 0),
                    record(gS3ContextGuid, &RESUME_DATA::Context, kRestoreInPlace),
                    record(gExecutorAddressGuid, &RESUME_DATA::ExecutorAddress, 0),
                    record(gExecutorDataGuid, &RESUME_DATA::Executor, kRestoreInPlace)},
    };
    return EFI_SUCCESS;
}

} // namespace
} // namespace standin::resume

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = standin::resume::Start};
