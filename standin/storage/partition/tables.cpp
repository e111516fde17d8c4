#include "standin/storage/partition/tables.h"

namespace standin::storage {

Result<Partitions> FindPartitions(const Disk& disk)
{
    TRY(Require(disk.Size() > SectorSizeOf(disk), EFI_NOT_FOUND));
    for (const auto read : {ReadGpt, ReadElTorito, ReadMbr}) {
        Partitions partitions = TRY(read(disk));
        if (!partitions.IsEmpty())
            return partitions;
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS AddHardDrivePartition(Partitions& partitions, const Disk& disk, EFI_LBA first,
                                 uint64_t count, PARTITION partition)
{
    const uint32_t sectorSize = SectorSizeOf(disk);
    if (count == 0 || !FitsWithin(first, count, disk.Size() / sectorSize))
        return EFI_SUCCESS;
    partition.Offset = first * sectorSize;
    partition.Size = count * sectorSize;
    for (const PARTITION& other : partitions) {
        if (other.Offset < partition.Offset + partition.Size &&
            partition.Offset < other.Offset + other.Size)
            return EFI_SUCCESS;
    }

    partition.Node.HardDrive.Header = DpHeaderOf<HARD_DRIVE_DEVICE_PATH>();
    partition.Node.HardDrive.PartitionStart = first;
    partition.Node.HardDrive.PartitionSize = count;
    return Allocated(partitions.Append(partition));
}

} // namespace standin::storage
