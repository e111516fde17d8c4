// The file allocation table, behind a write-back cache, and the account of free clusters.
#pragma once

#include "base/pool.h"
#include "standin/storage/fat/geometry.h"

namespace standin::storage::fat {

class Table {
public:
    // Stands for all the values that end a chain, at any width.
    static constexpr Cluster kEndOfChain = 0x0FFFFFFF;

    Table(const Disk& disk, const GEOMETRY& geometry) : disk_(disk), geometry_(geometry) {}

    const Disk& Medium() const { return disk_; }
    const GEOMETRY& Geometry() const { return geometry_; }

    // What follows a cluster of the volume: kNoCluster if it is free.
    Result<Cluster> Get(Cluster cluster);
    EFI_STATUS Set(Cluster cluster, Cluster next);

    // Counted at the first call, since the number in the information sector is only a hint.
    Result<uint32_t> FreeClusters();

    // Searches on from the last one found, so a growing file tends to stay in one piece.
    Result<Cluster> FindFree();

    // Brings every copy of the table, and the information sector, up to date.
    EFI_STATUS Flush();

private:
    // A FAT12 table fits in one page, so no entry lies across two.
    static constexpr size_t kPageSize = 16 * kKiB;
    static constexpr size_t kCachedPages = 16;

    struct PAGE {
        PoolArray<uint8_t> Data;
        std::optional<uint64_t> Offset; // in the table
        size_t DirtyFrom = kPageSize;
        size_t DirtyTo = 0;
    };

    // The bits of one entry.
    struct FIELD {
        PAGE* Page;
        size_t Offset;
        unsigned Shift;
    };

    Result<FIELD> Locate(Cluster cluster);
    uint32_t LoadWord(const FIELD& field) const;
    size_t WordSize() const { return geometry_.IsFat32() ? sizeof(uint32_t) : sizeof(uint16_t); }
    uint32_t Mask() const { return BitField(kEndOfChain, 0, geometry_.EntryBits); }
    EFI_STATUS Load(PAGE& page, uint64_t offset);
    EFI_STATUS WriteBack(PAGE& page);
    EFI_STATUS WriteInfoSector();

    Disk disk_;
    GEOMETRY geometry_;
    std::array<PAGE, kCachedPages> pages_;
    std::optional<uint32_t> freeClusters_;
    Cluster lastFound_ = kFirstCluster;
    bool infoIsStale_ = false;
};

} // namespace standin::storage::fat
