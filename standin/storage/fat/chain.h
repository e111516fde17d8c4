// The space of one file or directory: its chain of clusters, kept as a list of unbroken runs.
#pragma once

#include "base/array.h"
#include "standin/storage/fat/table.h"

namespace standin::storage::fat {

// Offsets count from the start of the chain. The table is walked once, by Load; after that a
// transfer at any offset takes one request to the disk for each run that it touches. Readers that
// ask for a little at a time are served from what was read ahead in one request, and writers that
// give a little at a time may have their writes gathered into one.
class Chain {
public:
    explicit Chain(Table& table) : table_(table) {}

    // EFI_VOLUME_CORRUPTED for a chain that loops, leaves the volume or meets a free cluster.
    EFI_STATUS Load(Cluster first);

    // The root directory of FAT12 and FAT16, which cannot grow.
    void LoadFixedRoot() { isFixedRoot_ = true; }

    Cluster First() const { return runs_.IsEmpty() ? kNoCluster : runs_[0].First; }
    uint64_t Capacity() const;

    // The bytes lie within Capacity. Read sees what is held back.
    EFI_STATUS Read(uint64_t offset, MutableBytes buffer);
    EFI_STATUS Write(uint64_t offset, Bytes data);

    // Holds small writes back, and gathers those that follow or overlap each other, until WriteOut
    // sends them. A write elsewhere sends what was held first, so an error may belong to an earlier
    // write; what could not be sent stays held, for the next try.
    EFI_STATUS WriteLater(uint64_t offset, Bytes data);
    EFI_STATUS ClearLater(uint64_t offset, uint64_t size);
    EFI_STATUS WriteOut();

    // Takes or frees clusters so as to hold `size` bytes. The table is left to be flushed, and what
    // is held back for freed clusters is dropped.
    EFI_STATUS Grow(uint64_t size);
    EFI_STATUS Shrink(uint64_t size);

private:
    struct RUN {
        uint32_t Index; // of its first cluster in the chain
        Cluster First;
        uint32_t Count;
    };

    struct DISK_RANGE {
        uint64_t Offset;
        size_t Size;
    };

    // Bytes of the chain from Offset on, kept in memory.
    struct WINDOW {
        PoolArray<uint8_t> Memory;
        uint64_t Offset = 0;
        size_t Size = 0;

        uint64_t End() const { return Offset + Size; }
        bool Meets(uint64_t offset, size_t size) const
        {
            return offset < End() && Offset < offset + size;
        }
    };

    uint32_t Length() const
    {
        return runs_.IsEmpty() ? 0 : runs_.Back().Index + runs_.Back().Count;
    }
    Cluster Last() const { return runs_.Back().First + runs_.Back().Count - 1; }
    DISK_RANGE Locate(uint64_t offset, size_t size) const;

    // One transfer(disk, offset on the disk, part of `bytes`) for each run that the bytes touch.
    template <typename SPAN>
    EFI_STATUS ByRuns(uint64_t offset, SPAN bytes, auto transfer) const;
    EFI_STATUS ReadRuns(uint64_t offset, MutableBytes buffer) const;
    EFI_STATUS WriteRuns(uint64_t offset, Bytes data) const;
    EFI_STATUS ReadStored(uint64_t offset, MutableBytes buffer);
    EFI_STATUS ReadAhead(uint64_t offset);
    void ShowHeldBack(uint64_t offset, MutableBytes buffer) const;
    void ForgetAhead(uint64_t offset, size_t size);
    bool Gather(uint64_t offset, Bytes data);
    EFI_STATUS Remember(Cluster cluster);
    void ForgetLast();
    EFI_STATUS TakeCluster();

    Table& table_;
    Array<RUN> runs_;
    bool isFixedRoot_ = false;

    WINDOW ahead_;  // as the disk has them
    WINDOW behind_; // as the disk has yet to see them
};

} // namespace standin::storage::fat
