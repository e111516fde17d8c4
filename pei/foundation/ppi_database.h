// The installed PPIs, and those who want to hear of them.
#pragma once

#include "pei/foundation/table.h"
#include "uefi/pi/pei_services.h"

namespace pei {

// A list of descriptors is taken whole or not at all.
class PpiDatabase {
public:
    EFI_STATUS InstallPpi(const EFI_PEI_PPI_DESCRIPTOR* list);
    EFI_STATUS ReInstallPpi(const EFI_PEI_PPI_DESCRIPTOR* oldPpi,
                            const EFI_PEI_PPI_DESCRIPTOR* newPpi);
    EFI_STATUS LocatePpi(const EFI_GUID* guid, size_t instance,
                         const EFI_PEI_PPI_DESCRIPTOR** descriptor, void** ppi) const;
    EFI_STATUS NotifyPpi(const EFI_PEI_NOTIFY_DESCRIPTOR* list);

    // Takes the descriptors one by one, passing over bad ones.
    void InstallSecPpiList(const EFI_PEI_DESCRIPTOR* list);

    // Calls each dispatch notify for each of its PPIs that it has not heard of yet.
    void ProcessDispatchNotifies();

    void Rebase(const AddressMap& moved);

private:
    struct RANGE {
        size_t Start;
        size_t Stop;
    };

    EFI_STATUS AddPpiDescriptors(std::span<const EFI_PEI_PPI_DESCRIPTOR> descriptors);
    EFI_STATUS AddNotifyDescriptors(std::span<const EFI_PEI_NOTIFY_DESCRIPTOR> descriptors);
    void DispatchNotifications(const auto& notifyList, RANGE notifies, RANGE ppis) const;

    Table<const EFI_PEI_PPI_DESCRIPTOR*, 64> ppiList_;
    Table<const EFI_PEI_NOTIFY_DESCRIPTOR*, 32> callbackList_;
    Table<const EFI_PEI_NOTIFY_DESCRIPTOR*, 8> dispatchList_;

    // This many PPIs have been matched with this many dispatch notifies.
    size_t ppiNotifiedCount_ = 0;
    size_t dispatchNotifiedCount_ = 0;
};

} // namespace pei
