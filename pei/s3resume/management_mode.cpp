#include "pei/s3resume/management_mode.h"

#include "base/hob.h"
#include "pei/lib/local_apic.h"
#include "pei/lib/mtrr.h"
#include "pei/lib/services.h"

namespace s3resume {
namespace {

using namespace pei;

constexpr auto kMmInitDone = DescribePpi(gS3MmInitDonePpiGuid);

EFI_STATUS ForEachMmRegion(EFI_PEI_MM_ACCESS_PPI::OPERATION EFI_PEI_MM_ACCESS_PPI::*operation)
{
    auto* access = TRY(Require(LocatePpi<EFI_PEI_MM_ACCESS_PPI>(), EFI_NOT_FOUND));
    for (size_t region = 0; !IsError((access->*operation)(FetchPeiServices(), access, region));)
        region++;
    return EFI_SUCCESS;
}

EFI_STATUS RestoreMtrrs(const SAVED_RECORD_TABLE& table)
{
    auto* processors = TRY(Require(LocatePpi<RUN_ON_ALL_CPUS_PPI>(), EFI_NOT_FOUND));
    MTRR_STATE_RECORD mtrrs = {};
    TRY(RestoreSavedRecord(table, gMtrrStateRecordGuid, MutableBytesOf(mtrrs)));
    const auto write = [](void* record) {
        WriteMtrrState(*static_cast<MTRR_STATE_RECORD*>(record));
    };
    processors->Run(processors, write, 0, &mtrrs);
    return EFI_SUCCESS;
}

} // namespace

bool HasManagementMode()
{
    return FindFirstGuidHob(gMmRamHobGuid) != nullptr;
}

Result<MM_S3_RESUME_STATE*> PrepareManagementMode(const SAVED_RECORD_TABLE& table)
{
    const Bytes hob = GuidHobData(FindFirstGuidHob(gMmRamHobGuid));
    const auto region = TRY(Require(ReadAt<EFI_MMRAM_DESCRIPTOR>(hob), EFI_NOT_FOUND));
    TRY(ForEachMmRegion(&EFI_PEI_MM_ACCESS_PPI::Open));
    TRY(RestoreMtrrs(table));
    return PointerTo<MM_S3_RESUME_STATE>(region.CpuStart);
}

EFI_STATUS FinishManagementMode()
{
    PostSmiToOthers();
    PostSmiToCpu(LocalApicId());
    TRY(ForEachMmRegion(&EFI_PEI_MM_ACCESS_PPI::Close));
    TRY(ForEachMmRegion(&EFI_PEI_MM_ACCESS_PPI::Lock));
    InvokeInstallPpi(kMmInitDone);
    SignalToMm(gS3MmInitDonePpiGuid);
    return EFI_SUCCESS;
}

void SignalToMm(const EFI_GUID& event)
{
    EFI_MM_COMMUNICATE_HEADER message = {event, 0};
    size_t size = sizeof(message);
    if (const auto* channel = LocatePpi<EFI_PEI_MM_COMMUNICATION_PPI>())
        channel->Communicate(channel, &message, &size);
}

} // namespace s3resume
