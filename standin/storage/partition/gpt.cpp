// The GUID partition table. The backup stands in for a damaged primary; neither is ever written.
#include "base/checksum.h"
#include "standin/storage/partition/tables.h"

namespace standin::storage {
namespace {

struct [[gnu::packed]] GPT_HEADER {
    static constexpr uint64_t kSignature = Signature("EFI PART");

    EFI_TABLE_HEADER Header;
    EFI_LBA MyLba;
    EFI_LBA AlternateLba;
    EFI_LBA FirstUsableLba;
    EFI_LBA LastUsableLba;
    EFI_GUID DiskGuid;
    EFI_LBA EntriesLba;
    uint32_t EntryCount;
    uint32_t EntrySize;
    uint32_t EntriesCrc32;
};
static_assert(sizeof(GPT_HEADER) == 92);

constexpr EFI_LBA kPrimaryLba = 1;
constexpr uint64_t kMaxEntriesSize = kMiB;
constexpr uint64_t kNoBlockIoAttribute = 0x2;

Result<GPT_HEADER> ReadHeader(const Disk& disk, EFI_LBA lba)
{
    const auto sector = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(SectorSizeOf(disk))));
    TRY(disk.Read(lba * sector.Size(), sector.Span()));
    GPT_HEADER& header = *OverlayAt<GPT_HEADER>(sector.Span());
    const uint32_t size = header.Header.HeaderSize;
    const uint32_t crc = header.Header.CRC32;
    header.Header.CRC32 = 0;
    const bool isValid = header.Header.Signature == GPT_HEADER::kSignature && header.MyLba == lba &&
                         size >= sizeof(header) && size <= sector.Size() &&
                         Crc32(sector.Span().first(size)) == crc;
    TRY(Require(isValid, EFI_VOLUME_CORRUPTED));
    return header;
}

Result<PoolArray<uint8_t>> ReadEntries(const Disk& disk, const GPT_HEADER& header)
{
    const uint64_t size = uint64_t{header.EntryCount} * header.EntrySize;
    const std::optional<uint64_t> offset = CheckedMultiply(header.EntriesLba, SectorSizeOf(disk));
    const bool isSane = header.EntrySize >= sizeof(EFI_PARTITION_ENTRY) &&
                        size <= kMaxEntriesSize && offset && FitsWithin(*offset, size, disk.Size());
    TRY(Require(isSane, EFI_VOLUME_CORRUPTED));

    auto entries = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(size)));
    TRY(disk.Read(*offset, entries.Span()));
    TRY(Require(Crc32(entries.Span()) == header.EntriesCrc32, EFI_VOLUME_CORRUPTED));
    return entries;
}

bool IsUsable(const EFI_PARTITION_ENTRY& entry, const GPT_HEADER& header)
{
    return entry.PartitionTypeGUID != EFI_GUID() && !(entry.Attributes & kNoBlockIoAttribute) &&
           entry.StartingLBA >= header.FirstUsableLba && entry.StartingLBA <= entry.EndingLBA &&
           entry.EndingLBA <= header.LastUsableLba;
}

Result<Partitions> ReadTable(const Disk& disk, EFI_LBA lba)
{
    const GPT_HEADER header = TRY(ReadHeader(disk, lba));
    const PoolArray<uint8_t> entries = TRY(ReadEntries(disk, header));
    Partitions partitions;
    for (uint32_t i = 0; i < header.EntryCount; i++) {
        const auto& entry =
            *OverlayAt<EFI_PARTITION_ENTRY>(entries.Span(), uint64_t{i} * header.EntrySize);
        if (!IsUsable(entry, header))
            continue;
        PARTITION partition = {
            .Node = {.HardDrive = {.PartitionNumber = i + 1,
                                   .MBRType = MBR_TYPE_GPT,
                                   .SignatureType = SIGNATURE_TYPE_GUID}},
            .Info = {.Type = PARTITION_TYPE_GPT,
                     .System = entry.PartitionTypeGUID == gSystemPartitionTypeGuid,
                     .Info = {.Gpt = entry}},
        };
        CopyBytes(partition.Node.HardDrive.Signature, BytesOf(entry.UniquePartitionGUID));
        TRY(AddHardDrivePartition(partitions, disk, entry.StartingLBA,
                                  entry.EndingLBA - entry.StartingLBA + 1, partition));
    }
    return partitions;
}

} // namespace

Result<Partitions> ReadGpt(const Disk& disk)
{
    // Without it, a GPT is what an earlier use of the disk left behind.
    const bool isProtected = TRY(HasProtectiveMbr(disk));
    if (!isProtected)
        return Partitions();
    for (const EFI_LBA lba : {kPrimaryLba, disk.Size() / SectorSizeOf(disk) - 1}) {
        Result<Partitions> partitions = ReadTable(disk, lba);
        if (partitions || partitions.Status() == EFI_OUT_OF_RESOURCES)
            return partitions;
    }
    return Partitions();
}

} // namespace standin::storage
