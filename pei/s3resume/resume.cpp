#include "pei/s3resume/resume.h"

#include "pei/lib/segments.h"
#include "pei/lib/services.h"
#include "pei/lib/stop_boot.h"
#include "pei/s3resume/management_mode.h"
#include "pei/s3resume/processor.h"
#include "uefi/acpi.h"
#include "uefi/ppi/milestones.h"

namespace s3resume {
namespace {

using namespace pei;

constexpr uint8_t kFacsVersionWith64BitWake = 2;

constexpr auto kBootScriptDone = DescribePpi(gBootScriptDonePpiGuid);
constexpr auto kEndOfPei = DescribePpi(gEndOfPeiPhasePpiGuid);
constexpr auto kEndOfResume = DescribePpi(gEndOfS3ResumePpiGuid);

void StopUnless(bool condition)
{
    if (!condition)
        StopBoot(kResumeFailed);
}

// Nothing here returns, so whatever comes next may have the stack from the caller's frame down.
[[gnu::always_inline]] inline uint64_t CurrentStack()
{
    return AddressOf(__builtin_frame_address(0));
}

template <typename T>
const T* SavedAddress(const SAVED_RECORD_TABLE& table, const EFI_GUID& guid)
{
    uint64_t address = 0;
    StopUnless(!IsError(RestoreSavedRecord(table, guid, MutableBytesOf(address))) && address != 0);
    return PointerTo<T>(address);
}

[[noreturn]] void JumpToWakingVector(const ACPI_FACS& facs, const RESUME_RETURN_STATE& state)
{
    if (facs.XFirmwareWakingVector == 0) {
        reinterpret_cast<void (*)(uint32_t)>(state.TransferToRealMode)(facs.FirmwareWakingVector);
        HaltForever();
    }
    if (facs.Version == kFacsVersionWith64BitWake && (facs.Flags & ACPI_FACS::kWake64Supported) &&
        (facs.OspmFlags & ACPI_FACS::kWake64Requested))
        SwitchStack(facs.XFirmwareWakingVector, CurrentStack());
    LeaveLongMode(static_cast<uint32_t>(facs.XFirmwareWakingVector));
}

[[noreturn]] void ResumeToWakingVector(const ACPI_S3_CONTEXT* context,
                                       const RESUME_RETURN_STATE* state)
{
    // The PEI services are found through the interrupt table.
    WriteIdtr(state->Idtr);
    if (state->ReturnStatus != 0)
        ReportStatus(EFI_ERROR_CODE | EFI_ERROR_MINOR, kBootScriptError);
    InvokeInstallPpi(kBootScriptDone);

    const auto* facs = PointerTo<ACPI_FACS>(context->Facs);
    if (!facs || facs->Signature != kFacsSignature ||
        (facs->FirmwareWakingVector == 0 && facs->XFirmwareWakingVector == 0))
        StopBoot(kNoWakingVector);
    StopUnless(facs->XFirmwareWakingVector != 0 || state->TransferToRealMode != 0);

    InvokeInstallPpi(kEndOfPei);
    InvokeInstallPpi(kEndOfResume);
    SignalToMm(gEndOfS3ResumePpiGuid);
    ReportStatus(EFI_PROGRESS_CODE, kOperatingSystemWakes);
    JumpToWakingVector(*facs, *state);
}

[[noreturn]] void RunBootScript(const ACPI_S3_CONTEXT* context,
                                const BOOT_SCRIPT_EXECUTOR* executor)
{
    if (HasManagementMode())
        StopUnless(!IsError(FinishManagementMode()));
    LoadSegments();

    RESUME_RETURN_STATE* state = PoolNew<RESUME_RETURN_STATE>().release();
    if (!state)
        StopBoot(kResumeFailed);
    *state = {.ReturnCs = kCode32Selector,
              .ReturnEntryPoint = reinterpret_cast<uint64_t>(ResumeToWakingVector),
              .ReturnStackPointer = CurrentStack(),
              .Idtr = ReadIdtr()};
    ReportStatus(EFI_PROGRESS_CODE, kBootScriptStarts);
    SwitchStack(executor->EntryPoint, context->BootScriptStackBase + context->BootScriptStackSize,
                context, state);
}

// Returns only if MM has no resume code. That would come back through RunBootScript.
void ResumeManagementMode(const SAVED_RECORD_TABLE& table, const ACPI_S3_CONTEXT* context,
                          const BOOT_SCRIPT_EXECUTOR* executor)
{
    const Result<MM_S3_RESUME_STATE*> prepared = PrepareManagementMode(table);
    StopUnless(!IsError(prepared.Status()));
    MM_S3_RESUME_STATE& state = **prepared;
    state.ReturnCs = CodeSelector();
    state.ReturnEntryPoint = reinterpret_cast<uint64_t>(RunBootScript);
    state.ReturnContext1 = AddressOf(context);
    state.ReturnContext2 = AddressOf(executor);
    state.ReturnStackPointer = CurrentStack();
    if (state.Signature == MM_S3_RESUME_STATE::kSignature)
        SwitchStack(state.EntryPoint, state.StackBase + state.StackSize, context);
}

} // namespace

void Resume(const SAVED_RECORD_TABLE& table)
{
    const auto* context = SavedAddress<ACPI_S3_CONTEXT>(table, gS3ContextAddressGuid);
    StopUnless(!IsError(RestoreSavedRecord(table, gS3ContextGuid)));
    const auto* executor = SavedAddress<BOOT_SCRIPT_EXECUTOR>(table, gExecutorAddressGuid);
    StopUnless(!IsError(RestoreSavedRecord(table, gExecutorDataGuid)));
    RestoreInPlaceRecords(table);
    StopUnless(executor->EntryPoint != 0);

    if (HasManagementMode())
        ResumeManagementMode(table, context, executor);
    RunBootScript(context, executor);
}

} // namespace s3resume
