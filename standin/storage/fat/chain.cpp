#include "standin/storage/fat/chain.h"

#include <bit>

#include "base/scope.h"

namespace standin::storage::fat {

// A disk across a network spends its time on round trips unless each request is this large: an
// iSCSI LUN read a MiB at a time goes a seventh faster than read a quarter of that at a time.
constexpr size_t kReadAhead = kMiB;
// A disk under emulation spends its time on each request's way in and out.
constexpr size_t kWriteBehind = 256 * kKiB;

EFI_STATUS Chain::Remember(Cluster cluster)
{
    if (runs_.IsEmpty() || cluster != Last() + 1)
        return Allocated(runs_.Append({.Index = Length(), .First = cluster, .Count = 1}));
    runs_.Back().Count++;
    return EFI_SUCCESS;
}

void Chain::ForgetLast()
{
    if (--runs_.Back().Count == 0)
        runs_.Truncate(runs_.Size() - 1);
}

EFI_STATUS Chain::Load(Cluster first)
{
    runs_.Clear();
    ahead_.Size = 0;
    behind_.Size = 0;
    if (first == kNoCluster)
        return EFI_SUCCESS;

    // A loop comes back to a landmark that is moved up at ever longer distances.
    Cluster landmark = kNoCluster;
    for (Cluster cluster = first; cluster != Table::kEndOfChain;) {
        if (!table_.Geometry().Contains(cluster) || cluster == landmark)
            return EFI_VOLUME_CORRUPTED;
        TRY(Remember(cluster));
        if (std::has_single_bit(Length()))
            landmark = cluster;
        cluster = TRY(table_.Get(cluster));
    }
    return EFI_SUCCESS;
}

uint64_t Chain::Capacity() const
{
    const GEOMETRY& geometry = table_.Geometry();
    return isFixedRoot_ ? geometry.RootSize : uint64_t{Length()} * geometry.ClusterSize;
}

Chain::DISK_RANGE Chain::Locate(uint64_t offset, size_t size) const
{
    const GEOMETRY& geometry = table_.Geometry();
    if (isFixedRoot_)
        return {geometry.RootOffset + offset, size};

    const uint64_t index = offset / geometry.ClusterSize;
    const RUN& run = *std::partition_point(runs_.begin(), runs_.end(), [index](const RUN& run) {
        return run.Index + run.Count <= index;
    });
    const uint64_t within = offset - uint64_t{run.Index} * geometry.ClusterSize;
    return {geometry.OffsetOf(run.First) + within,
            std::min<uint64_t>(size, uint64_t{run.Count} * geometry.ClusterSize - within)};
}

template <typename SPAN>
EFI_STATUS Chain::ByRuns(uint64_t offset, SPAN bytes, auto transfer) const
{
    for (size_t done = 0; done < bytes.size();) {
        const DISK_RANGE range = Locate(offset + done, bytes.size() - done);
        TRY(transfer(table_.Medium(), range.Offset, bytes.subspan(done, range.Size)));
        done += range.Size;
    }
    return EFI_SUCCESS;
}

EFI_STATUS Chain::ReadRuns(uint64_t offset, MutableBytes buffer) const
{
    return ByRuns(offset, buffer, [](const Disk& disk, uint64_t at, MutableBytes part) {
        return disk.Read(at, part);
    });
}

EFI_STATUS Chain::WriteRuns(uint64_t offset, Bytes data) const
{
    return ByRuns(offset, data,
                  [](const Disk& disk, uint64_t at, Bytes part) { return disk.Write(at, part); });
}

EFI_STATUS Chain::Read(uint64_t offset, MutableBytes buffer)
{
    TRY(ReadStored(offset, buffer));
    ShowHeldBack(offset, buffer);
    return EFI_SUCCESS;
}

// A read that is large, or that takes all the rest, goes straight into the caller's buffer.
EFI_STATUS Chain::ReadStored(uint64_t offset, MutableBytes buffer)
{
    while (!buffer.empty()) {
        if (offset >= ahead_.Offset && offset < ahead_.End()) {
            const size_t within = offset - ahead_.Offset;
            const size_t copied =
                CopyBytes(buffer, ahead_.Memory.Span().subspan(within, ahead_.Size - within));
            buffer = buffer.subspan(copied);
            offset += copied;
            continue;
        }
        const bool isLarge = buffer.size() >= kReadAhead || offset + buffer.size() >= Capacity();
        if (isLarge || IsError(ReadAhead(offset)))
            return ReadRuns(offset, buffer);
    }
    return EFI_SUCCESS;
}

// What comes after a small read is most likely read next. Without the memory for it, each read
// goes to the disk on its own.
EFI_STATUS Chain::ReadAhead(uint64_t offset)
{
    ahead_.Size = 0;
    const uint64_t capacity = Capacity();
    if (!ahead_.Memory)
        ahead_.Memory = TRY(Allocated(
            PoolArray<uint8_t>::AllocateUncleared(std::min<uint64_t>(kReadAhead, capacity))));

    // From the start of a block, so that the disk can put its blocks straight into the buffer.
    const uint64_t start = offset - offset % table_.Medium().Media().BlockSize;
    const size_t size = std::min<uint64_t>(ahead_.Memory.Size(), capacity - start);
    TRY(Require(offset - start < size, EFI_BUFFER_TOO_SMALL));
    TRY(ReadRuns(start, ahead_.Memory.Span().first(size)));
    ahead_.Offset = start;
    ahead_.Size = size;
    return EFI_SUCCESS;
}

// What is held back is newer than what the disk has.
void Chain::ShowHeldBack(uint64_t offset, MutableBytes buffer) const
{
    if (!behind_.Meets(offset, buffer.size()))
        return;
    const uint64_t from = std::max(offset, behind_.Offset);
    const uint64_t to = std::min(offset + buffer.size(), behind_.End());
    CopyBytes(buffer.subspan(from - offset, to - from),
              behind_.Memory.Span().subspan(from - behind_.Offset, to - from));
}

// What was read ahead is older than what is written over it.
void Chain::ForgetAhead(uint64_t offset, size_t size)
{
    if (ahead_.Meets(offset, size))
        ahead_.Size = 0;
}

EFI_STATUS Chain::Write(uint64_t offset, Bytes data)
{
    ForgetAhead(offset, data.size());
    return WriteRuns(offset, data);
}

// True if the bytes joined what is held back: they overlap it or follow it, and there is room.
bool Chain::Gather(uint64_t offset, Bytes data)
{
    if (behind_.Size == 0)
        behind_.Offset = offset;
    const bool fits = offset >= behind_.Offset && offset <= behind_.End() &&
                      offset - behind_.Offset + data.size() <= behind_.Memory.Size();
    if (!fits)
        return false;
    const size_t within = offset - behind_.Offset;
    CopyBytes(behind_.Memory.Span().subspan(within), data);
    behind_.Size = std::max(behind_.Size, within + data.size());
    return true;
}

// The disk takes a few large requests much faster than many small ones. Without the memory to
// gather them, and for writes as large as a gathered one, each goes to the disk on its own.
EFI_STATUS Chain::WriteLater(uint64_t offset, Bytes data)
{
    ForgetAhead(offset, data.size());
    if (data.empty() || Gather(offset, data))
        return EFI_SUCCESS;
    TRY(WriteOut());
    if (data.size() >= kWriteBehind)
        return WriteRuns(offset, data);
    if (!behind_.Memory)
        behind_.Memory = PoolArray<uint8_t>::AllocateUncleared(kWriteBehind);
    return Gather(offset, data) ? EFI_SUCCESS : WriteRuns(offset, data);
}

EFI_STATUS Chain::WriteOut()
{
    if (behind_.Size == 0)
        return EFI_SUCCESS;
    ForgetAhead(behind_.Offset, behind_.Size); // it may have been read from the disk since
    TRY(WriteRuns(behind_.Offset, behind_.Memory.Span().first(behind_.Size)));
    behind_.Size = 0;
    return EFI_SUCCESS;
}

EFI_STATUS Chain::ClearLater(uint64_t offset, uint64_t size)
{
    constexpr uint64_t kMostAtOnce = 128 * kKiB;
    if (size == 0)
        return EFI_SUCCESS;
    const PoolArray<uint8_t> zeros =
        TRY(Allocated(PoolArray<uint8_t>::Allocate(std::min(size, kMostAtOnce))));
    for (uint64_t done = 0; done < size; done += zeros.Size())
        TRY(WriteLater(offset + done,
                       zeros.Span().first(std::min<uint64_t>(zeros.Size(), size - done))));
    return EFI_SUCCESS;
}

EFI_STATUS Chain::TakeCluster()
{
    TRY(Allocated(runs_.Reserve(runs_.Size() + 1)));
    const Cluster cluster = TRY(table_.FindFree());
    TRY(table_.Set(cluster, Table::kEndOfChain));
    Deferred giveBack([&] { table_.Set(cluster, kNoCluster); });
    if (!runs_.IsEmpty())
        TRY(table_.Set(Last(), cluster));
    giveBack.Dismiss();
    return Remember(cluster);
}

EFI_STATUS Chain::Grow(uint64_t size)
{
    const uint64_t capacity = Capacity();
    if (size <= capacity)
        return EFI_SUCCESS;
    const uint32_t wanted = table_.Geometry().ClustersFor(size);
    const uint32_t available = TRY(table_.FreeClusters());
    if (isFixedRoot_ || wanted - Length() > available)
        return EFI_VOLUME_FULL;

    Deferred giveBack([&] { Shrink(capacity); });
    while (Length() < wanted)
        TRY(TakeCluster());
    giveBack.Dismiss();
    return EFI_SUCCESS;
}

// Works from the end, so that the chain is whole wherever an error stops it.
EFI_STATUS Chain::Shrink(uint64_t size)
{
    ahead_.Size = 0; // its clusters may go to another file
    const uint32_t wanted = table_.Geometry().ClustersFor(size);
    const uint64_t kept = uint64_t{wanted} * table_.Geometry().ClusterSize;
    behind_.Size =
        behind_.Offset < kept ? std::min<uint64_t>(behind_.Size, kept - behind_.Offset) : 0;
    while (Length() > wanted) {
        const Cluster last = Last();
        ForgetLast();
        Deferred keep([&] { Remember(last); });
        if (!runs_.IsEmpty())
            TRY(table_.Set(Last(), Table::kEndOfChain));
        keep.Dismiss();
        TRY(table_.Set(last, kNoCluster));
    }
    return EFI_SUCCESS;
}

} // namespace standin::storage::fat
