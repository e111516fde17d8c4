#include "pei/foundation/ppi_database.h"

#include <algorithm>

#include "base/scope.h"
#include "pei/lib/services.h"
#include "uefi/ppi/firmware_volume.h"

namespace pei {
namespace {

bool HasFlag(const auto& descriptor, uint32_t flags)
{
    return (descriptor.Flags & flags) != 0;
}

// A list ends at the descriptor that says so. One of the wrong kind makes it worthless.
template <typename DESCRIPTOR>
Result<std::span<const DESCRIPTOR>> MeasureList(const DESCRIPTOR* list, uint32_t kinds)
{
    for (const DESCRIPTOR* last = list; last && HasFlag(*last, kinds); last++) {
        if (HasFlag(*last, EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST))
            return std::span(list, last + 1);
    }
    return EFI_INVALID_PARAMETER;
}

void RebaseNotifies(auto& list, const AddressMap& moved)
{
    list.Rebase(moved);
    for (const EFI_PEI_NOTIFY_DESCRIPTOR*& descriptor : list) {
        moved.Rebase(descriptor);
        moved.Rebase(descriptor->Guid);
        moved.Rebase(descriptor->Notify);
    }
}

} // namespace

// The ranges are fixed beforehand; what a notify function adds is left to a later call.
void PpiDatabase::DispatchNotifications(const auto& notifyList, RANGE notifies, RANGE ppis) const
{
    for (size_t notifyAt = notifies.Start; notifyAt < notifies.Stop; notifyAt++) {
        const EFI_PEI_NOTIFY_DESCRIPTOR* notify = notifyList[notifyAt];
        for (size_t ppiAt = ppis.Start; ppiAt < ppis.Stop; ppiAt++) {
            const EFI_PEI_PPI_DESCRIPTOR* ppi = ppiList_[ppiAt];
            if (*ppi->Guid == *notify->Guid)
                notify->Notify(FetchPeiServices(), notify, const_cast<void*>(ppi->Ppi));
        }
    }
}

EFI_STATUS PpiDatabase::AddPpiDescriptors(std::span<const EFI_PEI_PPI_DESCRIPTOR> descriptors)
{
    const size_t start = ppiList_.Count();
    Deferred undo([&] { ppiList_.Truncate(start); });
    for (const EFI_PEI_PPI_DESCRIPTOR& descriptor : descriptors)
        TRY(ppiList_.Append(&descriptor));
    undo.Dismiss();

    DispatchNotifications(callbackList_, {0, callbackList_.Count()}, {start, ppiList_.Count()});
    return EFI_SUCCESS;
}

EFI_STATUS PpiDatabase::AddNotifyDescriptors(std::span<const EFI_PEI_NOTIFY_DESCRIPTOR> descriptors)
{
    const size_t callbackStart = callbackList_.Count();
    const size_t dispatchStart = dispatchList_.Count();
    Deferred undo([&] {
        callbackList_.Truncate(callbackStart);
        dispatchList_.Truncate(dispatchStart);
    });
    for (const EFI_PEI_NOTIFY_DESCRIPTOR& descriptor : descriptors) {
        if (HasFlag(descriptor, EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK))
            TRY(callbackList_.Append(&descriptor));
        else
            TRY(dispatchList_.Append(&descriptor));
    }
    undo.Dismiss();

    DispatchNotifications(callbackList_, {callbackStart, callbackList_.Count()},
                          {0, ppiList_.Count()});
    return EFI_SUCCESS;
}

EFI_STATUS PpiDatabase::InstallPpi(const EFI_PEI_PPI_DESCRIPTOR* list)
{
    const auto descriptors = TRY(MeasureList(list, EFI_PEI_PPI_DESCRIPTOR_PPI));
    return AddPpiDescriptors(descriptors);
}

EFI_STATUS PpiDatabase::NotifyPpi(const EFI_PEI_NOTIFY_DESCRIPTOR* list)
{
    const auto descriptors = TRY(MeasureList(list, EFI_PEI_PPI_DESCRIPTOR_NOTIFY_TYPES));
    return AddNotifyDescriptors(descriptors);
}

EFI_STATUS PpiDatabase::ReInstallPpi(const EFI_PEI_PPI_DESCRIPTOR* oldPpi,
                                     const EFI_PEI_PPI_DESCRIPTOR* newPpi)
{
    if (!oldPpi || !newPpi || !HasFlag(*newPpi, EFI_PEI_PPI_DESCRIPTOR_PPI))
        return EFI_INVALID_PARAMETER;
    const size_t index = std::find(ppiList_.begin(), ppiList_.end(), oldPpi) - ppiList_.begin();
    if (index == ppiList_.Count())
        return EFI_NOT_FOUND;

    ppiList_[index] = newPpi;
    DispatchNotifications(callbackList_, {0, callbackList_.Count()}, {index, index + 1});
    return EFI_SUCCESS;
}

EFI_STATUS PpiDatabase::LocatePpi(const EFI_GUID* guid, size_t instance,
                                  const EFI_PEI_PPI_DESCRIPTOR** descriptor, void** ppi) const
{
    if (!guid)
        return EFI_INVALID_PARAMETER;
    for (const EFI_PEI_PPI_DESCRIPTOR* candidate : ppiList_) {
        if (*candidate->Guid != *guid || instance-- != 0)
            continue;
        if (descriptor)
            *descriptor = candidate;
        if (ppi)
            *ppi = const_cast<void*>(candidate->Ppi);
        return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

void PpiDatabase::InstallSecPpiList(const EFI_PEI_DESCRIPTOR* list)
{
    for (const EFI_PEI_DESCRIPTOR* descriptor = list;; descriptor++) {
        if (HasFlag(descriptor->Notify, EFI_PEI_PPI_DESCRIPTOR_NOTIFY_TYPES))
            AddNotifyDescriptors({&descriptor->Notify, 1});
        else if (HasFlag(descriptor->Ppi, EFI_PEI_PPI_DESCRIPTOR_PPI))
            AddPpiDescriptors({&descriptor->Ppi, 1});
        if (HasFlag(descriptor->Ppi, EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST))
            return;
    }
}

void PpiDatabase::ProcessDispatchNotifies()
{
    do {
        while (dispatchNotifiedCount_ != dispatchList_.Count()) {
            const RANGE newNotifies = {dispatchNotifiedCount_, dispatchList_.Count()};
            DispatchNotifications(dispatchList_, newNotifies, {0, ppiNotifiedCount_});
            dispatchNotifiedCount_ = newNotifies.Stop;
        }
        while (ppiNotifiedCount_ != ppiList_.Count()) {
            const RANGE newPpis = {ppiNotifiedCount_, ppiList_.Count()};
            DispatchNotifications(dispatchList_, {0, dispatchNotifiedCount_}, newPpis);
            ppiNotifiedCount_ = newPpis.Stop;
        }
    } while (dispatchNotifiedCount_ != dispatchList_.Count());
}

void PpiDatabase::Rebase(const AddressMap& moved)
{
    ppiList_.Rebase(moved);
    for (const EFI_PEI_PPI_DESCRIPTOR*& descriptor : ppiList_) {
        moved.Rebase(descriptor);
        moved.Rebase(descriptor->Guid);
        moved.Rebase(descriptor->Ppi);
        if (*descriptor->Guid == gFirmwareVolumeInfoPpiGuid ||
            *descriptor->Guid == gFirmwareVolumeInfo2PpiGuid) {
            const auto& info =
                *static_cast<const EFI_PEI_FIRMWARE_VOLUME_INFO_PPI*>(descriptor->Ppi);
            moved.Rebase(info.FvInfo);
            moved.Rebase(info.ParentFvName);
            moved.Rebase(info.ParentFileName);
        }
    }
    RebaseNotifies(callbackList_, moved);
    RebaseNotifies(dispatchList_, moved);
}

} // namespace pei
