// The course of the PEI phase: a first pass on temporary RAM until a PEIM installs memory, a second
// one in that memory, and the hand-off to the DXE phase.
#include "pei/foundation/foundation.h"

#include "base/serial.h"
#include "pei/foundation/authentication.h"
#include "pei/foundation/image_loader.h"
#include "pei/foundation/services_table.h"
#include "pei/foundation/status_codes.h"
#include "pei/foundation/volume_migration.h"
#include "pei/lib/rsc_handler_table.h"
#include "pei/lib/stop_boot.h"
#include "uefi/ppi/dxe_ipl.h"
#include "uefi/ppi/milestones.h"
#include "uefi/ppi/sec.h"

namespace pei {
namespace {

constexpr EFI_PEI_PPI_DESCRIPTOR kMemoryInstalled = DescribePpi(gPermanentMemoryInstalledPpiGuid);

void PublishServices(PEI_FOUNDATION_DATA& data)
{
    data.Services = &data.ServicesCopy;
    StorePeiServices(&data.Services);
}

void TakeOverFromSec(PEI_FOUNDATION_DATA& data, const EFI_PEI_DESCRIPTOR* ppiList)
{
    data.Ppis.InstallSecPpiList(ppiList);
    const auto* secHobs = LocatePpi<EFI_SEC_HOB_DATA_PPI>();
    EFI_HOB_GENERIC_HEADER* hobs = nullptr;
    if (secHobs && !IsError(secHobs->GetHobs(secHobs, &hobs)) && hobs)
        data.Memory.MergeSecHobs(*hobs);

    // SEC's security PPI must be known before the first PEIM runs.
    data.Ppis.ProcessDispatchNotifies();
}

EFI_STATUS InstallOwnPpis(PEI_FOUNDATION_DATA& data)
{
    TRY(RegisterSecurity2Notify());
    TRY(data.Volumes.Start(data.SecCoreData.BootFirmwareVolumeBase));
    data.LoadFileDescriptor = &kLoadFileDescriptor;
    return InvokeInstallPpi(kLoadFileDescriptor);
}

[[noreturn]] void DispatchAndHandOff(PEI_FOUNDATION_DATA& data)
{
    data.Peims.Run(data);
    const auto* dxeIpl = LocatePpi<EFI_DXE_IPL_PPI>();
    if (!dxeIpl)
        StopBoot(kDxeIplNotFound);
    dxeIpl->Entry(dxeIpl, &data.Services, data.Memory.HobList);
    HaltForever();
}

// `shadow` is the copy of the foundation that this runs in, if it does.
[[noreturn]] void RunSecondPass(const PEI_FOUNDATION_DATA& oldData, const void* shadow)
{
    PEI_FOUNDATION_DATA data = oldData;
    data.ServicesCopy = kServicesTemplate;
    data.ServicesCopy.CpuIo = oldData.ServicesCopy.CpuIo;
    data.ServicesCopy.PciCfg = oldData.ServicesCopy.PciCfg;
    PublishServices(data);
    SerialPortSetup();

    data.Volumes.ReinstallVolumePpis();
    InvokeReInstallPpi(*std::exchange(data.LoadFileDescriptor, &kLoadFileDescriptor),
                       kLoadFileDescriptor);
    if (Settings().MigrateFvs)
        MigrateRemainingVolumes(data, shadow);

    if (const auto* temporaryRam = LocatePpi<EFI_PEI_TEMPORARY_RAM_DONE_PPI>())
        temporaryRam->TemporaryRamDone();
    if (IsError(InvokeInstallPpi(kMemoryInstalled)))
        StopBoot(kFoundationOutOfResources);
    data.Ppis.ProcessDispatchNotifies();
    DispatchAndHandOff(data);
}

// The copy is the same image, so a routine lies as far from its entry point as it does here.
auto* SecondPassIn(const LOADED_IMAGE& shadow)
{
    const uint64_t distance =
        reinterpret_cast<uint64_t>(RunSecondPass) - reinterpret_cast<uint64_t>(PeiFoundationEntry);
    return reinterpret_cast<decltype(&RunSecondPass)>(shadow.EntryPoint + distance);
}

Result<LOADED_IMAGE> ShadowFoundation(const VolumeTable& volumes)
{
    const EFI_PEI_FILE_HANDLE file =
        TRY(Require(FoundationVolume(volumes).NextFile(EFI_FV_FILETYPE_PEI_CORE), EFI_NOT_FOUND));
    return LoadPeimImage(file, PEIM_STATE::RegisteredForShadow);
}

template <typename HOB>
void RebaseFvHobs(const AddressMap& moved)
{
    for (const HOB& hob : HobsOf<HOB>())
        moved.Rebase(hob.BaseAddress);
}

void RebaseRscHandlers(const AddressMap& moved)
{
    for (auto* hob = FindFirstGuidHob(gRscHandlerTableGuid); hob; hob = FindNextGuidHob(*hob)) {
        const auto* table = OverlayAt<RSC_HANDLER_TABLE>(GuidHobData(hob));
        for (size_t i = 0; table && i < std::min(table->Count, table->kCapacity); i++)
            moved.Rebase(table->Handler[i]);
    }
}

} // namespace

void PEI_FOUNDATION_DATA::Rebase(const AddressMap& moved)
{
    Ppis.Rebase(moved);
    Volumes.Rebase(moved);
    Delayed.Rebase(moved);
    SectionCache = {};
    moved.Rebase(Security2Ppi);
    moved.Rebase(LoadFileDescriptor);
    moved.Rebase(ServicesCopy.CpuIo);
    moved.Rebase(ServicesCopy.PciCfg);

    RebaseFvHobs<EFI_HOB_FIRMWARE_VOLUME>(moved);
    RebaseFvHobs<EFI_HOB_FIRMWARE_VOLUME2>(moved);
    RebaseFvHobs<EFI_HOB_FIRMWARE_VOLUME3>(moved);
    RebaseRscHandlers(moved);
}

void ContinueAfterSwitch(PEI_FOUNDATION_DATA& data, const AddressMap& moved)
{
    PublishServices(data);
    data.Memory.EnterPermanentMemory(moved.Translate(data.Memory.HobList));
    data.Rebase(moved);
    if (Settings().MigrateFvs)
        MigrateEarlyVolumes(data);
    data.FixedLoad.AllocateBitmap();

    if (data.ShadowsImages()) {
        if (const Result<LOADED_IMAGE> shadow = ShadowFoundation(data.Volumes)) {
            auto* secondPass = SecondPassIn(*shadow);
            secondPass(data, shadow->Image.data());
        }
    }
    RunSecondPass(data, nullptr);
}

} // namespace pei

void PeiFoundationEntry(const EFI_SEC_PEI_HAND_OFF* secCoreData, const EFI_PEI_DESCRIPTOR* ppiList)
{
    using namespace pei;

    PEI_FOUNDATION_DATA data = {.ServicesCopy = kServicesTemplate, .SecCoreData = *secCoreData};
    PublishServices(data);
    SerialPortSetup();
    data.Memory.BuildPhit(
        MutableBytesAt(secCoreData->PeiTemporaryRamBase, secCoreData->PeiTemporaryRamSize));
    if (IsError(InstallOwnPpis(data)))
        StopBoot(kFoundationOutOfResources);
    ReportStatus(EFI_PROGRESS_CODE, kFoundationStarted);

    if (ppiList)
        TakeOverFromSec(data, ppiList);
    data.Delayed.Start();
    DispatchAndHandOff(data);
}
