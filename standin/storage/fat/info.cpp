#include "standin/storage/fat/info.h"

#include "base/caller_buffer.h"
#include "standin/storage/fat/timestamp.h"

namespace standin::storage::fat {
namespace {

constexpr size_t RecordSize(size_t headSize, WideView name)
{
    return headSize + (name.size() + 1) * sizeof(char16_t);
}

EFI_STATUS Deliver(Bytes head, WideView name, size_t& size, void* buffer)
{
    const size_t needed = RecordSize(head.size(), name);
    TRY(RequireRoom(size, needed));
    TRY(Require(buffer != nullptr, EFI_INVALID_PARAMETER));
    ByteWriter(MutableBytesAt(buffer, needed)).Write(head).Write(name).Write(u'\0');
    return EFI_SUCCESS;
}

// A directory's entry holds no size. A damaged one is still listed, as empty.
Result<uint64_t> DirectorySize(Volume& volume, const ENTRY& entry)
{
    const GEOMETRY& geometry = volume.Geometry();
    Cluster first = geometry.ClusterOf(entry);
    if (first == kNoCluster && !geometry.IsFat32())
        return geometry.RootSize;
    if (first == kNoCluster)
        first = geometry.RootCluster;

    Chain chain(volume.AllocationTable());
    const EFI_STATUS status = chain.Load(first);
    if (status == EFI_VOLUME_CORRUPTED)
        return 0;
    TRY(status);
    return chain.Capacity();
}

// A time with year 0 stands for "leave it alone".
std::optional<TIMESTAMP> ChangedStamp(const EFI_TIME& time, TIMESTAMP before)
{
    const std::optional<TIMESTAMP> stamp = time.Year != 0 ? ToTimestamp(time) : std::nullopt;
    return stamp && (stamp->Date != before.Date || stamp->Time != before.Time) ? stamp
                                                                               : std::nullopt;
}

} // namespace

EFI_STATUS DescribeFile(Volume& volume, const ENTRY& entry, WideView name, size_t& size,
                        void* buffer)
{
    uint64_t fileSize = entry.Size;
    if (entry.IsDirectory())
        fileSize = TRY(DirectorySize(volume, entry));
    const EFI_FILE_INFO info = {
        .Size = RecordSize(sizeof(info), name),
        .FileSize = fileSize,
        .PhysicalSize = AlignUp(fileSize, volume.Geometry().ClusterSize),
        .CreateTime = FromTimestamp({entry.CreateDate, entry.CreateTime, entry.CreateHundredths}),
        .LastAccessTime = FromTimestamp({entry.AccessDate}),
        .ModificationTime = FromTimestamp({entry.WriteDate, entry.WriteTime}),
        .Attribute = entry.Attributes & EFI_FILE_VALID_ATTR,
    };
    return Deliver(BytesOf(info), name, size, buffer);
}

EFI_STATUS DescribeVolume(Volume& volume, size_t& size, void* buffer)
{
    constexpr size_t kHeadSize = offsetof(EFI_FILE_SYSTEM_INFO, VolumeLabel);
    const GEOMETRY& geometry = volume.Geometry();
    const Name label = TRY(volume.Label());
    const uint64_t freeClusters = TRY(volume.AllocationTable().FreeClusters());
    const EFI_FILE_SYSTEM_INFO info = {
        .Size = RecordSize(kHeadSize, label),
        .ReadOnly = volume.IsReadOnly(),
        .VolumeSize = uint64_t{geometry.ClusterCount} * geometry.ClusterSize,
        .FreeSpace = freeClusters * geometry.ClusterSize,
        .BlockSize = geometry.ClusterSize,
    };
    return Deliver(BytesOf(info).first(kHeadSize), label, size, buffer);
}

EFI_STATUS DescribeLabel(Volume& volume, size_t& size, void* buffer)
{
    const Name label = TRY(volume.Label());
    return Deliver({}, label, size, buffer);
}

Result<WideView> NameInRecord(Bytes record, size_t offset)
{
    return Require(ByteReader(TailOf(record, offset)).ReadText<char16_t>(), EFI_BAD_BUFFER_SIZE);
}

bool HasValidTimes(const EFI_FILE_INFO& info)
{
    const auto isValid = [](const EFI_TIME& time) { return time.Year == 0 || ToTimestamp(time); };
    return isValid(info.CreateTime) && isValid(info.LastAccessTime) &&
           isValid(info.ModificationTime);
}

ENTRY ApplyChanges(ENTRY entry, const ENTRY& before, const EFI_FILE_INFO& info)
{
    entry.Attributes = info.Attribute;
    if (const auto created =
            ChangedStamp(info.CreateTime, {before.CreateDate, before.CreateTime})) {
        entry.CreateDate = created->Date;
        entry.CreateTime = created->Time;
        entry.CreateHundredths = created->Hundredths;
    }
    if (const auto accessed = ChangedStamp(info.LastAccessTime, {before.AccessDate}))
        entry.AccessDate = accessed->Date;
    if (const auto written =
            ChangedStamp(info.ModificationTime, {before.WriteDate, before.WriteTime})) {
        entry.WriteDate = written->Date;
        entry.WriteTime = written->Time;
    }
    return entry;
}

} // namespace standin::storage::fat
