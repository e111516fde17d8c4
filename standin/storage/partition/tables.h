// Reading the tables that divide a disk: GPT, El Torito and MBR.
#pragma once

#include "base/array.h"
#include "base/device_path.h"
#include "standin/storage/disk.h"
#include "uefi/protocol/partition_info.h"

namespace standin::storage {

// It lies within its disk.
struct PARTITION {
    uint64_t Offset; // in bytes
    uint64_t Size;
    union {
        EFI_DEVICE_PATH_PROTOCOL Header;
        HARD_DRIVE_DEVICE_PATH HardDrive;
        CDROM_DEVICE_PATH Cdrom;
    } Node;
    EFI_PARTITION_INFO_PROTOCOL Info;
};

using Partitions = Array<PARTITION>;

// The unit of the tables. A RAM disk of an odd size has smaller blocks, but its image does not.
inline uint32_t SectorSizeOf(const Disk& disk)
{
    constexpr uint32_t kSmallestSector = 512;
    return std::max(disk.Media().BlockSize, kSmallestSector);
}

// From the first of the tables below that names any. EFI_NOT_FOUND if none does.
Result<Partitions> FindPartitions(const Disk& disk);

// These leave out entries that make no sense, and find nothing in a table that is absent or
// damaged.
Result<Partitions> ReadGpt(const Disk& disk);
Result<Partitions> ReadElTorito(const Disk& disk);
Result<Partitions> ReadMbr(const Disk& disk);

// Whether the MBR says that the disk belongs to a GPT.
Result<bool> HasProtectiveMbr(const Disk& disk);

// Adds a partition of `count` sectors, whose Offset, Size and most of whose node it fills in,
// unless it is empty, leaves the disk or overlaps an earlier one.
EFI_STATUS AddHardDrivePartition(Partitions& partitions, const Disk& disk, EFI_LBA first,
                                 uint64_t count, PARTITION partition);

} // namespace standin::storage
