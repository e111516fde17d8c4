// The Network image: adapters, their VLANs, managed network and ARP, and the two services that
// every network driver counts on.
#include "base/driver/image_entry.h"
#include "standin/network/link/drivers.h"

using namespace standin::network;

static EFI_STATUS InstallDrivers()
{
    // Only the first may fail the entry: an image that has installed something must stay.
    TRY(InstallDeferredCalls());
    for (const auto install : {InstallRandomNumbers, InstallVirtioEntropyDriver,
                               InstallVirtioNicDriver, InstallManagedNetworkDriver})
        install();
    return EFI_SUCCESS;
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = InstallDrivers};
