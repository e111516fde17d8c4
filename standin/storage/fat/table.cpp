#include "standin/storage/fat/table.h"

#include <algorithm>

namespace standin::storage::fat {
namespace {

// The eight highest values of an entry all end a chain.
constexpr uint32_t kEndOfChainSlack = 7;

} // namespace

EFI_STATUS Table::WriteBack(PAGE& page)
{
    if (page.DirtyFrom >= page.DirtyTo)
        return EFI_SUCCESS;
    const size_t from = AlignDown(page.DirtyFrom, geometry_.SectorSize);
    const Bytes sectors =
        page.Data.Span().first(AlignUp(page.DirtyTo, geometry_.SectorSize)).subspan(from);
    for (unsigned copy = 0; copy < geometry_.TableCount; copy++)
        TRY(disk_.Write(geometry_.TableOffset + copy * geometry_.TableSize + *page.Offset + from,
                        sectors));
    page.DirtyFrom = kPageSize;
    page.DirtyTo = 0;
    return EFI_SUCCESS;
}

EFI_STATUS Table::Load(PAGE& page, uint64_t offset)
{
    TRY(WriteBack(page));
    if (!page.Data)
        page.Data = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(kPageSize)));
    page.Offset.reset();
    const size_t size = std::min<uint64_t>(kPageSize, geometry_.TableSize - offset);
    TRY(disk_.Read(geometry_.TableOffset + offset, page.Data.Span().first(size)));
    page.Offset = offset;
    return EFI_SUCCESS;
}

Result<Table::FIELD> Table::Locate(Cluster cluster)
{
    const uint64_t bit = uint64_t{cluster} * geometry_.EntryBits;
    const uint64_t pageOffset = AlignDown(bit / 8, kPageSize);
    PAGE& page = pages_[pageOffset / kPageSize % kCachedPages];
    if (page.Offset != pageOffset)
        TRY(Load(page, pageOffset));
    return FIELD{
        .Page = &page, .Offset = bit / 8 - pageOffset, .Shift = static_cast<unsigned>(bit % 8)};
}

uint32_t Table::LoadWord(const FIELD& field) const
{
    const uint8_t* word = &field.Page->Data[field.Offset];
    return geometry_.IsFat32() ? LoadUnaligned<uint32_t>(word) : LoadUnaligned<uint16_t>(word);
}

Result<Cluster> Table::Get(Cluster cluster)
{
    const FIELD field = TRY(Locate(cluster));
    const Cluster next = LoadWord(field) >> field.Shift & Mask();
    return next >= Mask() - kEndOfChainSlack ? kEndOfChain : next;
}

EFI_STATUS Table::Set(Cluster cluster, Cluster next)
{
    const uint32_t freeBefore = TRY(FreeClusters());
    const FIELD field = TRY(Locate(cluster));
    const uint32_t mask = Mask() << field.Shift;
    const uint32_t before = LoadWord(field);
    const uint32_t after = (before & ~mask) | (next << field.Shift & mask);

    PAGE& page = *field.Page;
    CopyBytes(page.Data.Span().subspan(field.Offset, WordSize()), BytesOf(after));
    page.DirtyFrom = std::min(page.DirtyFrom, field.Offset);
    page.DirtyTo = std::max(page.DirtyTo, field.Offset + WordSize());

    freeClusters_ = freeBefore + (next == kNoCluster) - ((before & mask) == 0);
    infoIsStale_ = geometry_.InfoOffset != 0;
    return EFI_SUCCESS;
}

Result<uint32_t> Table::FreeClusters()
{
    if (freeClusters_)
        return *freeClusters_;
    uint32_t count = 0;
    for (Cluster cluster = kFirstCluster; geometry_.Contains(cluster); cluster++) {
        const Cluster next = TRY(Get(cluster));
        count += next == kNoCluster;
    }
    freeClusters_ = count;
    return count;
}

Result<Cluster> Table::FindFree()
{
    for (uint32_t tried = 0; tried < geometry_.ClusterCount; tried++) {
        const Cluster next = TRY(Get(lastFound_));
        if (next == kNoCluster)
            return lastFound_;
        lastFound_ = geometry_.Contains(lastFound_ + 1) ? lastFound_ + 1 : kFirstCluster;
    }
    return EFI_VOLUME_FULL;
}

EFI_STATUS Table::WriteInfoSector()
{
    INFO_SECTOR info = TRY(disk_.Read<INFO_SECTOR>(geometry_.InfoOffset));
    if (info.LeadSignature != INFO_SECTOR::kLeadSignature ||
        info.Signature != INFO_SECTOR::kSignature)
        return EFI_SUCCESS;
    info.FreeClusters = *freeClusters_;
    info.NextFree = lastFound_;
    return disk_.Write(geometry_.InfoOffset, BytesOf(info));
}

EFI_STATUS Table::Flush()
{
    for (PAGE& page : pages_)
        TRY(WriteBack(page));
    if (infoIsStale_)
        TRY(WriteInfoSector());
    infoIsStale_ = false;
    return EFI_SUCCESS;
}

} // namespace standin::storage::fat
