// Finding the load-file driver that serves a path, and letting it download a disk.
#include "bootmanager/options/connect.h"
#include "bootmanager/options/downloaded_disk.h"
#include "bootmanager/options/expand.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/load_file.h"

namespace boot {
namespace {

DpOwner FindRamDiskUnderLoadFile(EFI_HANDLE loader, const Pages& memory)
{
    for (EFI_HANDLE disk : HandlesWith(gBlockIoProtocolGuid)) {
        DpView rest = DpOfHandle(disk);
        if (!rest || LocateDevice(gLoadFileProtocolGuid, rest).ValueOr(nullptr) != loader)
            continue;
        if (const auto* node = DpNodeAs<RAM_DISK_DEVICE_PATH>(rest);
            node && node->StartingAddress == AddressOf(memory.Data()))
            return RamDiskPathOf(DpOfHandle(disk));
    }
    return nullptr;
}

bool DownloadDisk(EFI_HANDLE handle, DpView path, size_t size, PathVisitor accept)
{
    // Reserved, because the operating system goes on using the disk.
    auto* loader = ProtocolOn<EFI_LOAD_FILE_PROTOCOL>(handle);
    Pages memory = Pages::Allocate(PagesFor(size), EfiReservedMemoryType);
    if (!memory) {
        accept.NoteUnaffordable(size);
        return false;
    }
    if (!loader || IsError(loader->LoadFile(loader, path, true, &size, memory.Data())))
        return false;

    DownloadedDisk disk(FindRamDiskUnderLoadFile(handle, memory));
    if (!disk.Path())
        return false;
    disk.TakeOver(std::move(memory));
    if (!ExpandToDefaultBootFile(disk.Path(), accept)) {
        accept.NoteUnbootable();
        return false;
    }
    disk.Keep();
    return true;
}

bool ExpandLoadFileHandle(EFI_HANDLE handle, DpView path, PathVisitor accept)
{
    auto* loader = ProtocolOn<EFI_LOAD_FILE_PROTOCOL>(handle);
    size_t size = 0;
    const EFI_STATUS answer =
        loader ? loader->LoadFile(loader, path, true, &size, nullptr) : EFI_NOT_FOUND;
    if (answer == EFI_WARN_FILE_SYSTEM)
        return DownloadDisk(handle, path, size, accept);

    // A copy, and only now: the driver rewrites its path with what it learns from the network.
    const DpOwner fullPath = answer == EFI_BUFFER_TOO_SMALL ? DpClone(DpOfHandle(handle)) : nullptr;
    return fullPath && accept(fullPath.get());
}

DpView SkipDns(DpView node)
{
    while (DpNodeIs<DNS_DEVICE_PATH>(node))
        node = DpNextNode(node);
    return node;
}

// Addresses, name servers and the URI change from boot to boot; the rest names the adapter.
bool MatchLoosely(DpView a, DpView b)
{
    for (a = SkipDns(a), b = SkipDns(b); !DpIsEndOfPath(a) && !DpIsEndOfPath(b);
         a = SkipDns(DpNextNode(a)), b = SkipDns(DpNextNode(b))) {
        const bool varies = DpNodeIs<IPv4_DEVICE_PATH>(a) || DpNodeIs<IPv6_DEVICE_PATH>(a) ||
                            DpNodeIs<URI_DEVICE_PATH>(a);
        const bool sameKind = a->Type == b->Type && a->SubType == b->SubType;
        if (varies ? !sameKind : !BytesEqual(BytesAt(a, a->Length), BytesAt(b, b->Length)))
            return false;
    }
    return DpIsEndOfPath(a) && DpIsEndOfPath(b);
}

} // namespace

bool ExpandUriShortForm(DpView path, PathVisitor accept)
{
    ConnectAll();
    for (EFI_HANDLE handle : HandlesWith(gLoadFileProtocolGuid)) {
        if (ExpandLoadFileHandle(handle, path, accept))
            return true;
    }
    return false;
}

bool ExpandLoadFileShortForm(DpView path, PathVisitor accept)
{
    DpView rest = path;
    if (const Result<EFI_HANDLE> exact = LocateDevice(gLoadFileProtocolGuid, rest);
        exact && DpIsEndOfPath(rest))
        return ExpandLoadFileHandle(*exact, path, accept);
    for (EFI_HANDLE handle : HandlesWith(gLoadFileProtocolGuid)) {
        if (const DpView device = DpOfHandle(handle);
            DpIsValid(device) && MatchLoosely(device, path))
            return ExpandLoadFileHandle(handle, path, accept);
    }
    return false;
}

} // namespace boot
