// Finding a partition by its signature, on whichever disk it is now. "HDDP" remembers where
// partitions were found, so that most boots need not connect every device to look.
#include "base/dxe/variable.h"
#include "bootmanager/options/connect.h"
#include "bootmanager/options/expand.h"
#include "bootmanager/options/path_list.h"
#include "uefi/protocol/block_io.h"

namespace boot {
namespace {

constexpr char16_t kCacheName[] = u"HDDP";
constexpr EFI_GUID gPartitionCacheGuid = "fab7e9e1-39dd-4f2b-8408-e20e906cb6de"_guid;
constexpr size_t kCacheCapacity = 12;

// A partition that was moved or resized is still the same one.
bool MatchPartitionNode(DpView device, const HARD_DRIVE_DEVICE_PATH& wanted)
{
    for (DpView node : DpNodes(device)) {
        const auto* partition = DpNodeAs<HARD_DRIVE_DEVICE_PATH>(node);
        if (partition && partition->PartitionNumber == wanted.PartitionNumber &&
            partition->MBRType == wanted.MBRType &&
            partition->SignatureType == wanted.SignatureType &&
            BytesEqual(partition->Signature, wanted.Signature))
            return true;
    }
    return false;
}

void PushInstanceToFront(PathList& cache, DpView device)
{
    DpOwner first = DpClone(device);
    if (!first || (!cache.IsEmpty() && DpEqual(cache[0].get(), device)))
        return;
    cache.RemoveIf([&first](const DpOwner& cached) { return DpEqual(cached.get(), first.get()); });
    cache.Truncate(kCacheCapacity - 1);
    if (cache.Insert(0, std::move(first)))
        WritePathList(kCacheName, gPartitionCacheGuid, kNonVolatileBootOnly, cache);
}

class PartitionSearch {
public:
    explicit PartitionSearch(const HARD_DRIVE_DEVICE_PATH& wanted) : wanted_(wanted) {}

    DpOwner AmongRemembered()
    {
        for (const DpOwner& device : cache_) {
            if (!MatchPartitionNode(device.get(), wanted_) || !ConnectDevicePath(device.get()))
                continue;
            if (DpOwner fullPath = ExpandOn(device.get()))
                return fullPath;
        }
        return nullptr;
    }

    DpOwner AmongConnected()
    {
        for (EFI_HANDLE handle : HandlesWith(gBlockIoProtocolGuid)) {
            if (!MatchPartitionNode(DpOfHandle(handle), wanted_))
                continue;
            if (DpOwner fullPath = ExpandOn(DpOfHandle(handle)))
                return fullPath;
        }
        return nullptr;
    }

    // The first that the searches above would come to, among what is connected now, with nothing
    // connected or remembered.
    DpView Holder() const
    {
        const PoolArray<EFI_HANDLE> partitions = HandlesWith(gBlockIoProtocolGuid);
        for (const DpOwner& device : cache_) {
            if (!MatchPartitionNode(device.get(), wanted_))
                continue;
            for (EFI_HANDLE handle : partitions) {
                if (DpEqual(DpOfHandle(handle), device.get()))
                    return DpOfHandle(handle);
            }
        }
        for (EFI_HANDLE handle : partitions) {
            if (MatchPartitionNode(DpOfHandle(handle), wanted_))
                return DpOfHandle(handle);
        }
        return nullptr;
    }

private:
    DpOwner ExpandOn(DpView device)
    {
        // A remembered path that is itself the short form would be expanded for ever.
        DpOwner fullPath = DpNodeIs<HARD_DRIVE_DEVICE_PATH>(device)
                               ? nullptr
                               : FirstExpansion(device, DpNextNode(&wanted_.Header));
        if (fullPath)
            PushInstanceToFront(cache_, device);
        return fullPath;
    }

    const HARD_DRIVE_DEVICE_PATH& wanted_;
    PathList cache_ = ReadPathList(kCacheName, gPartitionCacheGuid).ValueOr({});
};

} // namespace

DpOwner ExpandPartitionShortForm(DpView path)
{
    const auto* wanted = DpNodeAs<HARD_DRIVE_DEVICE_PATH>(path);
    if (!wanted)
        return nullptr;
    if (const auto stored = ReadVariableAlloc(kCacheName, gPartitionCacheGuid);
        stored && !DpFromBytes(*stored))
        DeleteVariable(kCacheName, gPartitionCacheGuid);

    PartitionSearch search(*wanted);
    if (DpOwner fullPath = search.AmongRemembered())
        return fullPath;
    if (DpOwner fullPath = search.AmongConnected())
        return fullPath;
    ConnectAll();
    return search.AmongConnected();
}

DpView FindPartition(DpView path)
{
    const auto* wanted = DpNodeAs<HARD_DRIVE_DEVICE_PATH>(path);
    return wanted ? PartitionSearch(*wanted).Holder() : nullptr;
}

} // namespace boot
