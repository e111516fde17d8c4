// Boot: offers boot selection, which the core enters once every driver is dispatched.
#include "base/driver/image_entry.h"
#include "base/dxe/protocol.h"
#include "standin/boot/selection.h"
#include "uefi/protocol/bds_arch.h"

constexpr EFI_BDS_ARCH_PROTOCOL kSelection = {
    [](EFI_BDS_ARCH_PROTOCOL*) { standin::selection::SelectAndBoot(); }};

static EFI_STATUS Entry()
{
    return InstallProtocols(gImageHandle, {&kSelection});
}

const IMAGE_ENTRY_SETTINGS gImageEntrySettings = {.Entry = Entry};
