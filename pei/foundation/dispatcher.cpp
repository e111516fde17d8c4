#include "pei/foundation/dispatcher.h"

#include <algorithm>

#include "base/scope.h"
#include "base/status_code.h"
#include "pei/foundation/authentication.h"
#include "pei/foundation/depex.h"
#include "pei/foundation/ffs_ppi.h"
#include "pei/foundation/foundation.h"
#include "pei/foundation/image_loader.h"
#include "pei/foundation/stack_switch.h"
#include "pei/foundation/status_codes.h"
#include "pei/lib/stop_boot.h"

namespace pei {
namespace {

std::span<PEIM_RECORD> CollectPeims(const PEI_FV_RECORD& volume)
{
    size_t count = 0;
    EFI_PEI_FILE_HANDLE file = nullptr;
    while ((file = volume.NextFile(kPeimDispatchFileType, file)))
        count++;
    if (count == 0)
        return {};

    auto peims = PoolArray<PEIM_RECORD>::Allocate(count);
    if (!peims)
        StopBoot(kFoundationOutOfResources);
    for (PEIM_RECORD& peim : peims)
        peim.FileHandle = file = volume.NextFile(kPeimDispatchFileType, file);
    return {peims.Release(), count};
}

Bytes AprioriNames(const PEI_FV_RECORD& volume)
{
    EFI_PEI_FV_HANDLE handle = volume.FvHandle;
    EFI_PEI_FILE_HANDLE file = nullptr;
    if (IsError(
            volume.FvPpi->FindFileByName(volume.FvPpi, &gPeiAprioriFileNameGuid, &handle, &file)))
        return {};
    return InvokeFindSectionData(EFI_SECTION_RAW, file).ValueOr({});
}

// Lists the volume's files in the order they are tried: those that its a-priori file names come
// first. Says how many those are.
size_t ScanVolumePeims(PEI_FV_RECORD& volume)
{
    volume.Scanned = true;
    const std::span<PEIM_RECORD> peims = volume.Peims = CollectPeims(volume);
    if (peims.empty())
        return 0;

    auto rest = peims.begin();
    ByteReader names(AprioriNames(volume));
    while (const std::optional<EFI_GUID> name = names.Read<EFI_GUID>()) {
        const auto named = std::find_if(rest, peims.end(), [&](const PEIM_RECORD& peim) {
            const Result<EFI_FV_FILE_INFO> info = InvokeGetFileInfo(peim.FileHandle);
            return info && info->FileName == *name;
        });
        if (named != peims.end())
            std::rotate(rest++, named, named + 1);
    }
    return rest - peims.begin();
}

bool IsVolumeImage(EFI_PEI_FILE_HANDLE file)
{
    const Result<EFI_FV_FILE_INFO> info = InvokeGetFileInfo(file);
    return info && info->FileType == EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE;
}

void ReportProgress(uint32_t value, EFI_PEI_FILE_HANDLE file)
{
    ReportStatusWithData(EFI_PROGRESS_CODE, value, {.Data = BytesOf(file)});
}

// Between PEIMs: the PEIM may have installed memory, and so may a notify.
void SettleAfterPeim(PEI_FOUNDATION_DATA& data)
{
    SwitchStackIfMemoryInstalled(data);
    data.Ppis.ProcessDispatchNotifies();
    SwitchStackIfMemoryInstalled(data);
}

// For a PEIM that asked to be shadowed when memory was there already.
void RerunAtOnce(PEI_FOUNDATION_DATA& data, PEIM_RECORD& peim, EFI_PEIM_ENTRY_POINT2 entry)
{
    if (!data.ShadowsImages()) {
        if (data.Memory.IsS3Resume())
            return;
        if (const Result<LOADED_IMAGE> copy = LoadPeimImage(peim.FileHandle, peim.State))
            entry = copy->PeimEntry();
    }
    entry(peim.FileHandle, &data.Services);
    peim.State = PEIM_STATE::Shadowed;
    data.Ppis.ProcessDispatchNotifies();
}

} // namespace

PEIM_RECORD* Dispatcher::CurrentPeim() const
{
    const VolumeTable& volumes = Foundation().Volumes;
    if (current_.FvIndex >= volumes.Count())
        return nullptr;
    const std::span<PEIM_RECORD> peims = volumes[current_.FvIndex].Peims;
    return current_.PeimIndex < peims.size() ? &peims[current_.PeimIndex] : nullptr;
}

EFI_STATUS Dispatcher::RegisterForShadow(EFI_PEI_FILE_HANDLE file)
{
    PEIM_RECORD* peim = CurrentPeim();
    if (!peim || peim->FileHandle != file || peim->State == PEIM_STATE::NotDispatched)
        return EFI_NOT_FOUND;
    if (peim->State != PEIM_STATE::Dispatched)
        return EFI_ALREADY_STARTED;
    peim->State = PEIM_STATE::RegisteredForShadow;
    return EFI_SUCCESS;
}

void Dispatcher::RerunRegisteredPeims(PEI_FOUNDATION_DATA& data)
{
    const ScopedValue fromTheStart(current_, {});
    for (; current_.FvIndex < data.Volumes.Count(); current_.FvIndex++) {
        for (current_.PeimIndex = 0; PEIM_RECORD* peim = CurrentPeim(); current_.PeimIndex++) {
            if (peim->State != PEIM_STATE::RegisteredForShadow)
                continue;
            if (const Result<LOADED_IMAGE> copy = LoadPeimImage(peim->FileHandle, peim->State)) {
                peim->State = PEIM_STATE::Shadowed;
                copy->PeimEntry()(peim->FileHandle, &data.Services);
            }
            data.Ppis.ProcessDispatchNotifies();
        }
    }
}

void Dispatcher::RecordOutcome(PEIM_RECORD& peim, EFI_STATUS status)
{
    if (IsError(status)) {
        pass_.PeimPending = true;
    } else {
        peim.State = PEIM_STATE::Dispatched;
        pass_.PeimDispatched = true;
    }
}

// Gives the PEIM's entry point, or null when it could not be loaded.
EFI_PEIM_ENTRY_POINT2 Dispatcher::StartPeim(EFI_PEI_FV_HANDLE volume, PEIM_RECORD& peim)
{
    const Result<LOADED_IMAGE> image = LoadPeimImage(peim.FileHandle, peim.State);
    if (!image)
        return nullptr;

    ReportProgress(kPeimStarting, peim.FileHandle);
    RecordOutcome(peim,
                  CheckPeimAuthentication(image->AuthenticationStatus, volume, peim.FileHandle));
    if (peim.State == PEIM_STATE::Dispatched)
        image->PeimEntry()(peim.FileHandle, FetchPeiServices());
    ReportProgress(kPeimFinished, peim.FileHandle);
    return image->PeimEntry();
}

void Dispatcher::DispatchFile(PEI_FOUNDATION_DATA& data, PEIM_RECORD& peim)
{
    if (current_.PeimIndex >= aprioriCount_ && !DepexSatisfied(peim.FileHandle)) {
        pass_.PeimPending = true;
        return;
    }

    const PEI_FV_RECORD volume = data.Volumes[current_.FvIndex];
    EFI_PEIM_ENTRY_POINT2 entry = nullptr;
    if (IsVolumeImage(peim.FileHandle))
        RecordOutcome(peim, data.Volumes.ProcessFvImageFile(volume, peim.FileHandle));
    else
        entry = StartPeim(volume.FvHandle, peim);

    SettleAfterPeim(data);
    if (entry && data.Memory.MemoryInstalled && peim.State == PEIM_STATE::RegisteredForShadow)
        RerunAtOnce(data, peim, entry);
}

// A delayed function can do all that a PEIM can, so it earns another pass.
void Dispatcher::NoteDelayedCall(PEI_FOUNDATION_DATA& data)
{
    pass_.DelayedCallMade = true;
    SettleAfterPeim(data);
}

void Dispatcher::FinishPass(PEI_FOUNDATION_DATA& data)
{
    for (; current_.FvIndex < data.Volumes.Count(); current_ = {.FvIndex = current_.FvIndex + 1}) {
        if (PEI_FV_RECORD& volume = data.Volumes[current_.FvIndex]; !volume.Scanned)
            aprioriCount_ = ScanVolumePeims(volume);
        for (; PEIM_RECORD* peim = CurrentPeim(); current_.PeimIndex++) {
            if (peim->State == PEIM_STATE::NotDispatched)
                DispatchFile(data, *peim);
            if (data.Delayed.RunDueDispatches())
                NoteDelayedCall(data);
        }
        aprioriCount_ = 0;
    }
}

void Dispatcher::Run(PEI_FOUNDATION_DATA& data)
{
    if (data.Memory.MemoryInstalled && (data.ShadowsImages() || !data.Memory.IsS3Resume()))
        RerunRegisteredPeims(data);

    // Delayed functions that let no PEIM run have one time limit, however many passes they earn.
    std::optional<uint64_t> idleDeadline;
    for (;; current_ = {}, pass_ = {}) {
        FinishPass(data);
        if (pass_.PeimDispatched)
            idleDeadline.reset();
        if (pass_.PeimPending && pass_.PeimDispatched)
            continue;

        if (data.Delayed.IsWaiting()) {
            if (!idleDeadline)
                idleDeadline = data.Delayed.NewDeadline();
            data.Delayed.DropAllIfPast(*idleDeadline);
            if (!pass_.DelayedCallMade && data.Delayed.WaitForNextCall(*idleDeadline))
                NoteDelayedCall(data);
        }
        if (!pass_.DelayedCallMade)
            return;
    }
}

} // namespace pei
