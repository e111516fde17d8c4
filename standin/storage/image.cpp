// The Storage image: disks, their partitions and FAT.
#include "base/driver/image_entry.h"
#include "standin/storage/drivers.h"

using namespace standin::storage;

static EFI_STATUS InstallDrivers()
{
    // Only the first may fail the entry: an image that has installed something must stay.
    TRY(InstallDiskIoDriver());
    for (const auto install :
         {InstallVirtioDiskDriver, InstallScsiDiskDriver, InstallPartitionDriver, InstallFatDriver})
        install();
    return EFI_SUCCESS;
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = InstallDrivers};
