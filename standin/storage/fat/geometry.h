// Where the parts of a FAT volume lie, as its boot sector says.
#pragma once

#include "standin/storage/disk.h"
#include "standin/storage/fat/layout.h"

namespace standin::storage::fat {

// Offsets and sizes are in bytes. An offset of 0 stands for something that the volume lacks.
struct GEOMETRY {
    unsigned EntryBits; // 12, 16 or 32
    uint32_t SectorSize;
    uint32_t ClusterSize;
    uint32_t ClusterCount;
    uint64_t TableOffset; // of the first table in use
    uint64_t TableSize;
    unsigned TableCount; // in use
    uint64_t RootOffset; // FAT12 and FAT16 keep the root directory outside the clusters
    uint32_t RootSize;
    Cluster RootCluster;
    uint64_t DataOffset;
    uint64_t InfoOffset;
    std::array<uint64_t, 2> IdentityOffsets; // in the boot sector and in its backup

    bool IsFat32() const { return EntryBits == 32; }
    bool Contains(Cluster cluster) const { return cluster - kFirstCluster < ClusterCount; }
    uint32_t ClustersFor(uint64_t size) const { return DivideRoundingUp(size, ClusterSize); }
    uint64_t OffsetOf(Cluster cluster) const
    {
        return DataOffset + uint64_t{cluster - kFirstCluster} * ClusterSize;
    }

    // Other systems have used the high half for their own ends where clusters do not need it.
    Cluster ClusterOf(const ENTRY& entry) const
    {
        return (IsFat32() ? Cluster{entry.ClusterHigh} << 16 : 0) | entry.ClusterLow;
    }
};

// EFI_UNSUPPORTED if the disk holds no FAT volume, EFI_VOLUME_CORRUPTED if its numbers disagree.
Result<GEOMETRY> ReadGeometry(const Disk& disk);

} // namespace standin::storage::fat
