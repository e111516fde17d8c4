#include "bootmanager/options/downloaded_disk.h"

#include "uefi/protocol/load_file.h"
#include "uefi/protocol/ram_disk.h"

namespace boot {
namespace {

const RAM_DISK_DEVICE_PATH* NodeOf(DpView disk)
{
    return DpFindNode<RAM_DISK_DEVICE_PATH>(disk);
}

size_t PagesOf(const RAM_DISK_DEVICE_PATH& node)
{
    return PagesFor(node.EndingAddress + 1 - node.StartingAddress);
}

} // namespace

DpOwner RamDiskPathOf(DpView path)
{
    DpView rest = path;
    if (!LocateDevice(gLoadFileProtocolGuid, rest) || !DpNodeAs<RAM_DISK_DEVICE_PATH>(rest))
        return nullptr;
    return DpCutBefore(path, DpNextNode(rest));
}

DownloadedDisk::~DownloadedDisk()
{
    const RAM_DISK_DEVICE_PATH* node = NodeOf(Path());
    const auto* ramDisks = node ? LocateProtocolOrNull<EFI_RAM_DISK_PROTOCOL>() : nullptr;
    if (ramDisks && !IsError(ramDisks->Unregister(Path())))
        ReleasePages(PointerTo(node->StartingAddress), PagesOf(*node));
}

void DownloadedDisk::TakeOver(Pages memory) const
{
    const size_t used = PagesOf(*NodeOf(Path()));
    if (used < memory.Count())
        ReleasePages(memory.Data() + used * EFI_PAGE_SIZE, memory.Count() - used);
    memory.Release();
}

} // namespace boot
