#include "bootmanager/options/expand.h"

#include "base/dxe/file.h"
#include "bootmanager/options/connect.h"
#include "bootmanager/options/media.h"
#include "uefi/protocol/firmware_volume2.h"
#include "uefi/protocol/loaded_image.h"
#include "uefi/protocol/simple_file_system.h"
#include "uefi/protocol/usb_io.h"

namespace boot {
namespace {

constexpr char16_t kDefaultBootFile[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

// What is left of the path behind the nearest handle with the protocol; null when there is none.
DpView RestBehind(const EFI_GUID& protocol, DpView path)
{
    return LocateDevice(protocol, path) ? path : nullptr;
}

bool Offer(const DpOwner& candidate, PathVisitor accept)
{
    return candidate && accept(candidate.get());
}

bool EndsAtDevice(DpView path)
{
    DpView rest = RestBehind(gSimpleFileSystemProtocolGuid, path);
    if (!rest)
        rest = RestBehind(gBlockIoProtocolGuid, path);
    return rest && DpIsEndOfPath(rest);
}

// A drive notices a change of medium only when it is read.
void RefreshMedia(EFI_HANDLE device)
{
    auto* disk = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(device);
    if (const Pages block = disk ? Pages::Allocate(PagesFor(disk->Media->BlockSize)) : Pages())
        disk->ReadBlocks(disk, disk->Media->MediaId, 0, disk->Media->BlockSize, block.Data());
}

// The path of the first file system that `wanted` takes, in the order that a file's short form
// tries them; or null.
DpView FirstVolume(FunctionRef<bool(DpView volume)> wanted)
{
    const PoolArray<EFI_HANDLE> volumes = HandlesWith(gSimpleFileSystemProtocolGuid);
    for (const MEDIUM medium : {MEDIUM::Removable, MEDIUM::Fixed, MEDIUM::NoBlocks}) {
        for (EFI_HANDLE volume : volumes) {
            if (MediumOf(volume) == medium && DpOfHandle(volume) && wanted(DpOfHandle(volume)))
                return DpOfHandle(volume);
        }
    }
    return nullptr;
}

bool ExpandFileShortForm(DpView path, PathVisitor accept)
{
    ConnectAll();
    return FirstVolume([&](DpView volume) { return Offer(DpConcat(volume, path), accept); }) !=
           nullptr;
}

DpView FindFile(DpView path)
{
    return FirstVolume([path](DpView volume) {
        const DpOwner file = DpConcat(volume, path);
        return file && OpenFileByDp(file.get());
    });
}

// The node from which on the path names a USB device that it does not lead to yet; or null.
DpView FindUsbShortForm(DpView path)
{
    for (DpView node : DpNodes(path)) {
        if (IsUsbShortForm(node))
            return RestBehind(gUsbIoProtocolGuid, path) ? nullptr : node;
    }
    return nullptr;
}

DpOwner FileInVolume(EFI_HANDLE handle, const EFI_GUID& file)
{
    auto* volume = ProtocolOn<EFI_FIRMWARE_VOLUME2_PROTOCOL>(handle);
    size_t size = 0;
    EFI_FV_FILETYPE type = {};
    EFI_FV_FILE_ATTRIBUTES attributes = {};
    uint32_t authentication = 0;
    if (!volume || IsError(volume->ReadFile(volume, &file, nullptr, &size, &type, &attributes,
                                            &authentication)))
        return nullptr;
    const FV_FILE_DEVICE_PATH node = {DpHeaderOf<FV_FILE_DEVICE_PATH>(), file};
    return DpAppendNode(DpOfHandle(handle), &node.Header);
}

// The file of a path whose volume has moved, as it does when the firmware is built anew; or null.
const EFI_GUID* FileOfMovedVolume(DpView path)
{
    return DpNodeIs<MEMMAP_DEVICE_PATH>(path) ? DpFvFileGuid(DpNextNode(path)) : nullptr;
}

} // namespace

void PathVisitor::NoteUnaffordable(uint64_t size) const
{
    if (notes_)
        notes_->UnaffordableSize = size;
}

void PathVisitor::NoteUnbootable() const
{
    if (notes_)
        notes_->FoundUnbootable = true;
}

bool ExpandShortFormPath(DpView path, PathVisitor accept)
{
    if (EndsAtDevice(path))
        return ExpandToDefaultBootFile(path, accept);
    if (DpNodeIs<HARD_DRIVE_DEVICE_PATH>(path))
        return Offer(ExpandPartitionShortForm(path), accept);
    if (DpNodeIs<FILE_PATH_DEVICE_PATH>(path))
        return ExpandFileShortForm(path, accept);
    if (DpNodeIs<URI_DEVICE_PATH>(path))
        return ExpandUriShortForm(path, accept);
    if (const DpView usbNode = FindUsbShortForm(path))
        return ExpandUsbShortForm(path, usbNode, accept);
    if (DpFvFileGuid(RestBehind(gFirmwareVolume2ProtocolGuid, path)))
        return accept(path);
    if (const EFI_GUID* file = FileOfMovedVolume(path))
        return Offer(FindFirmwareFile(*file), accept);
    if (RestBehind(gSimpleFileSystemProtocolGuid, path))
        return accept(path);
    return ExpandLoadFileShortForm(path, accept);
}

bool ExpandToDefaultBootFile(DpView device, PathVisitor accept)
{
    DpView rest = device;
    if (const Result<EFI_HANDLE> volume = LocateDevice(gSimpleFileSystemProtocolGuid, rest);
        volume && DpIsEndOfPath(rest))
        return Offer(DpForFileName(*volume, kDefaultBootFile), accept);

    rest = device;
    const Result<EFI_HANDLE> disk = LocateDevice(gBlockIoProtocolGuid, rest);
    if (!disk)
        return false;
    gBootServices->ConnectController(*disk, nullptr, nullptr, true);
    RefreshMedia(*disk);
    for (EFI_HANDLE volume : HandlesWith(gSimpleFileSystemProtocolGuid)) {
        if (DpStartsWith(DpOfHandle(volume), DpNodeBytes(device)) &&
            Offer(DpForFileName(volume, kDefaultBootFile), accept))
            return true;
    }
    return false;
}

DpView DeviceHolding(DpView path)
{
    DpView holder = nullptr;
    if (DpNodeIs<HARD_DRIVE_DEVICE_PATH>(path))
        holder = FindPartition(path);
    else if (DpNodeIs<FILE_PATH_DEVICE_PATH>(path))
        holder = FindFile(path);
    return holder ? holder : path;
}

DpOwner FirstExpansion(DpView device, DpView rest)
{
    DpOwner first;
    if (const DpOwner path = DpConcat(device, rest))
        ExpandShortFormPath(path.get(), [&first](DpView fullPath) {
            return (first = DpClone(fullPath)) != nullptr;
        });
    return first;
}

bool IsBootManagerMenuPath(DpView path)
{
    const auto* file = DpFindNode<FV_FILE_DEVICE_PATH>(path);
    return file && file->FvFileName == gBootManagerMenuFileGuid;
}

DpOwner FindFirmwareFile(const EFI_GUID& file)
{
    const auto* image = ProtocolOn<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle);
    DpOwner path = image ? FileInVolume(image->DeviceHandle, file) : nullptr;
    for (EFI_HANDLE volume : HandlesWith(gFirmwareVolume2ProtocolGuid)) {
        if (!path)
            path = FileInVolume(volume, file);
    }
    return path;
}

} // namespace boot
