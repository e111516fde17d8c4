// The ResumeRecords image: saves what S3ResumePeim needs after a wake. It starts after Tables.
#include "base/driver/image_entry.h"
#include "base/dxe/protocol.h"
#include "pei/lib/memory_layout.h"
#include "pei/lib/resume_records.h"
#include "uefi/protocol/acpi_table.h"

// In x64/executor.S.
extern "C" const uint8_t ExecutorCode[], ExecutorCodeEnd[];

namespace standin::resume {
namespace {

using namespace pei;

constexpr uint64_t kHighestRealModeAddress = 0x9FFFF;

struct RESUME_DATA {
    uint64_t ContextAddress;
    ACPI_S3_CONTEXT Context;
    uint64_t ExecutorAddress;
    BOOT_SCRIPT_EXECUTOR Executor;
};

struct RESUME_PAGE {
    uint8_t Code[0x200];
    RESUME_DATA Live;
    RESUME_DATA Copy;
    uint8_t Stack[0x200];
};
static_assert(sizeof(RESUME_PAGE) <= EFI_PAGE_SIZE);

Result<uint64_t> FindFacs()
{
    const auto* tables = TRY(Require(LocateProtocolOrNull<EFI_ACPI_SDT_PROTOCOL>(), EFI_NOT_FOUND));
    for (size_t index = 0;; index++) {
        ACPI_TABLE_HEADER* table = nullptr;
        uint32_t version = 0;
        size_t key = 0;
        TRY(tables->GetAcpiTable(index, &table, &version, &key));
        if (table->Signature == kFadtSignature && table->Length >= sizeof(ACPI_FADT_LINKS))
            return uint64_t{reinterpret_cast<ACPI_FADT_LINKS*>(table)->Facs};
    }
}

EFI_STATUS Start()
{
    const uint64_t facs = TRY(FindFacs());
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
