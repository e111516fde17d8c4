#include "pei/platform/platform.h"

#include "base/machine.h"
#include "pei/lib/cmos.h"
#include "pei/lib/hob_builder.h"
#include "pei/lib/local_apic.h"
#include "pei/lib/services.h"
#include "pei/platform/chipset.h"
#include "pei/platform/memory.h"
#include "uefi/ppi/milestones.h"
#include "uefi/ppi/mp_services.h"

namespace platform {
namespace {

constexpr EFI_GUID gPlatformInfoHobGuid = "dec9b486-1f16-47c7-8f68-df1a41888ba5"_guid;

// Published, but left zero.
struct PLATFORM_INFO_HOB {
    uint8_t Data[153];
};

constexpr uint32_t kKeepDivider = 0;
constexpr uint8_t kApicTimerVector = 5;

EFI_STATUS OnMpServicesReady(const EFI_PEI_SERVICES** services, const EFI_PEI_NOTIFY_DESCRIPTOR*,
                             void* ppi)
{
    auto* processors = static_cast<EFI_PEI_MP_SERVICES_PPI*>(ppi);
    const EFI_AP_PROCEDURE writeBack = [](void*) { WriteBackCaches(); };
    const EFI_STATUS status =
        processors->StartupAllAPs(services, processors, writeBack, false, 0, nullptr);
    if (status != EFI_SUCCESS && status != EFI_NOT_STARTED)
        return status;
    writeBack(nullptr);
    return EFI_SUCCESS;
}

constexpr auto kMasterBootMode = DescribePpi(gMasterBootModePpiGuid);
constexpr auto kMpServicesNotify = DescribeNotify(gPeiMpServicesPpiGuid, OnMpServicesReady);

// Without kS3Supported the operating system has had the use of all memory that a resume would need,
// so a wake is a fresh boot.
Result<EFI_BOOT_MODE> DetectBootMode()
{
    const bool resume = pei::kS3Supported && pei::CmosReportsWake();
    WriteCmosByte(pei::kCmosShutdownStatus, 0);

    const EFI_BOOT_MODE mode = resume ? BOOT_ON_S3_RESUME : BOOT_WITH_FULL_CONFIGURATION;
    TRY(InvokeSetBootMode(mode));
    TRY(InvokeInstallPpi(kMasterBootMode));
    return mode;
}

} // namespace

EFI_STATUS InitializePlatform()
{
    TRY(Allocated(AddGuidHob<PLATFORM_INFO_HOB>(gPlatformInfoHobGuid)));
    pei::StartApicTimer(kKeepDivider, UINT32_MAX, true, kApicTimerVector);
    pei::MaskApicTimer();

    const EFI_BOOT_MODE bootMode = TRY(DetectBootMode());
    const auto* settings = TRY(Require(LocatePpi<PCD_ACCESS_PPI>(), EFI_NOT_FOUND));
    PLATFORM_STATE state = {
        .Settings = *settings,
        .BootMode = bootMode,
        .HostBridgeId = pei::ReadHostBridgeId(),
        .MaxCpuCount = settings->Get32(kPcdMaxLogicalProcessors),
        .LowMemorySize = pei::CmosLowMemorySize(),
        .HighMemorySize = pei::CmosHighMemorySize(),
    };

    TRY(ComputeAddressWidth(state));
    TRY(InstallPlatformPeiMemory(state));
    TRY(BuildRamResourceHobs(state));
    SetCacheTypes(state);
    if (!state.IsResume()) {
        TRY(ReserveFirmwareMemory(state));
        TRY(AnnounceDxeVolume());
        TRY(PublishMemoryTypeInformation());
        TRY(BuildPciWindowHobs(state));
    }
    TRY(InvokeNotifyPpi(kMpServicesNotify));
    return FinishChipsetSetup(state);
}

} // namespace platform
