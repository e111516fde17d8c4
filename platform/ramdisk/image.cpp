// RamDiskDriver: makes disks of memory, for HTTP boot and for the user of its setup form.
#include "base/driver/image_entry.h"
#include "base/dxe/event.h"
#include "bootmanager/explorer/file_explorer.h"
#include "platform/ramdisk/disk_form.h"
#include "platform/ramdisk/registry.h"

namespace ramdisk {

static constinit RAM_DISK_CONFIG gConfig;
static constinit EFI_HANDLE gProtocolHandle = nullptr;
static constinit Event gReadyToBoot;

static void OnReadyToBoot()
{
    gReadyToBoot.Close();
    PublishDisks();
}

static EFI_STATUS Start()
{
    TRY(Require(!LocateProtocolOrNull<EFI_RAM_DISK_PROTOCOL>(), EFI_ALREADY_STARTED));
    TRY(gConfig.InstallRamDiskForm());
    const EFI_STATUS status =
        InstallProtocols(gProtocolHandle, {&gRamDiskProtocol, {gThisImage.FileGuid, &gConfig}});
    if (IsError(status)) {
        gConfig.RemoveRamDiskForm();
        return status;
    }
    gReadyToBoot =
        Event::InGroup(gReadyToBootGroupGuid, Calling<OnReadyToBoot>(TPL_CALLBACK)).ValueOr({});
    return EFI_SUCCESS;
}

// After a refusal it can be tried again.
static EFI_STATUS Unload()
{
    for (RAM_DISK_RECORD& disk : RegisteredRamDisks())
        TRY(UnregisterDisk(disk));
    TRY(gConfig.RemoveRamDiskForm());
    TRY(UninstallProtocols(gProtocolHandle, {&gRamDiskProtocol, {gThisImage.FileGuid, &gConfig}}));
    gReadyToBoot.Close();
    return EFI_SUCCESS;
}

static constexpr IMAGE_LIBRARY kLibraries[] = {
    {explorer::FileExplorerConstructor, explorer::FileExplorerDestructor}};

} // namespace ramdisk

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {
    .Libraries = ramdisk::kLibraries,
    .Entry = ramdisk::Start,
    .Unload = ramdisk::Unload,
};
