#include "standin/storage/disk_io.h"

#include <algorithm>

namespace standin::storage {
namespace {

// Up to this size, copying costs less than separate transfers for a request's ragged ends.
constexpr size_t kBounceLimit = 16 * kKiB;

} // namespace

EFI_STATUS DiskIo::Check(uint32_t mediaId, uint64_t offset, size_t size, const void* buffer) const
{
    const EFI_BLOCK_IO_MEDIA& media = *device_.Media;
    if (!media.MediaPresent || media.BlockSize == 0)
        return EFI_NO_MEDIA;
    if (mediaId != media.MediaId)
        return EFI_MEDIA_CHANGED;
    const bool fits = FitsWithin(offset, size, (media.LastBlock + 1) * media.BlockSize);
    return Require(fits && (buffer || size == 0), EFI_INVALID_PARAMETER);
}

Result<DiskIo::STEP> DiskIo::PlanStep(uint64_t offset, Bytes rest) const
{
    const size_t blockSize = device_.Media->BlockSize;
    const size_t alignment = std::max(device_.Media->IoAlign, 1U);
    STEP step = {.Lba = offset / blockSize,
                 .Skip = offset % blockSize,
                 .Size = rest.size() - rest.size() % blockSize};

    const bool isSmall = rest.size() <= std::max(kBounceLimit, blockSize);
    const bool isAligned = step.Skip == 0 && IsAligned(AddressOf(rest.data()), alignment);
    if (isAligned && (step.Size == rest.size() || !isSmall))
        return step;

    const size_t blocks =
        DivideRoundingUp(step.Skip + std::min(rest.size(), kBounceLimit), blockSize);
    const size_t bounceSize = blocks * blockSize;
    step.Size = std::min(rest.size(), bounceSize - step.Skip);
    step.Memory = TRY(Allocated(PoolArray<uint8_t>::AllocateUncleared(bounceSize + alignment - 1)));
    step.Bounce =
        MutableBytesAt(PointerTo(AlignUp(AddressOf(step.Memory.Data()), alignment)), bounceSize);
    return step;
}

EFI_STATUS DiskIo::Read(uint32_t mediaId, uint64_t offset, size_t size, void* buffer)
{
    TRY(Check(mediaId, offset, size, buffer));
    for (MutableBytes rest = MutableBytesAt(buffer, size); !rest.empty();) {
        const STEP step = TRY(PlanStep(offset, rest));
        const MutableBytes blocks = step.Memory ? step.Bounce : rest.first(step.Size);
        TRY(device_.ReadBlocks(&device_, mediaId, step.Lba, blocks.size(), blocks.data()));
        if (step.Memory)
            CopyBytes(rest, blocks.subspan(step.Skip));
        rest = rest.subspan(step.Size);
        offset += step.Size;
    }
    return EFI_SUCCESS;
}

EFI_STATUS DiskIo::Write(uint32_t mediaId, uint64_t offset, size_t size, const void* buffer)
{
    TRY(Check(mediaId, offset, size, buffer));
    if (device_.Media->ReadOnly)
        return EFI_WRITE_PROTECTED;
    for (Bytes rest = BytesAt(buffer, size); !rest.empty();) {
        const STEP step = TRY(PlanStep(offset, rest));
        Bytes blocks = rest.first(step.Size);
        if (step.Memory) {
            if (step.Size < step.Bounce.size())
                TRY(device_.ReadBlocks(&device_, mediaId, step.Lba, step.Bounce.size(),
                                       step.Bounce.data()));
            CopyBytes(step.Bounce.subspan(step.Skip), blocks);
            blocks = step.Bounce;
        }
        TRY(device_.WriteBlocks(&device_, mediaId, step.Lba, blocks.size(), blocks.data()));
        rest = rest.subspan(step.Size);
        offset += step.Size;
    }
    return EFI_SUCCESS;
}

} // namespace standin::storage
