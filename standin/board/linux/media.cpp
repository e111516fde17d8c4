/*
 * Serves disk and flash requests straight from memory that the caller owns. Each request is first
 * checked against the bounds of its device, and a write or an erase then asks the board's one
 * fault counter whether it may go on. A request that the bounds turn down is therefore not
 * counted, and one that the counter fails leaves the bytes as they were.
 */
#include "standin/board/linux/media.h"

#include <algorithm>
#include <functional>

#include "base/byte_reader.h"
#include "standin/board/linux/board.h"

namespace standin::board {
namespace {

EFI_STATUS MayWrite()
{
    // Disks and flash share the count: after WriteFault.After(2) two writes pass, the third fails,
    // and later ones pass again.
    return Require(!Board::Instance().WriteFault.Strikes(), EFI_DEVICE_ERROR);
}

} // namespace

// Contents must hold at least one whole block, or LastBlock wraps. 1300 bytes give 1300 / 512 - 1
// = 1, and the last 276 bytes belong to no block.
Disk::Disk(MutableBytes contents, size_t slot)
    : Contents(contents),
      Path{{DpHeaderOf<ACPI_HID_DEVICE_PATH>(), PnpId(kPnpPciRoot)},
           {DpHeaderOf<PCI_DEVICE_PATH>(), 0, static_cast<uint8_t>(slot)},
           kEndOfPath},
      Media{.MediaPresent = true,
            .BlockSize = kBlockSize,
            .LastBlock = contents.size() / kBlockSize - 1},
      Protocol{
          .Revision = EFI_BLOCK_IO_PROTOCOL_REVISION,
          .Media = &Media,
          .Reset = [](auto...) { return EFI_SUCCESS; },
          .ReadBlocks = Forward<&Disk::Protocol, &Disk::Read>,
          .WriteBlocks = Forward<&Disk::Protocol, &Disk::Write>,
          .FlushBlocks = [](auto...) { return EFI_SUCCESS; },
      }
{}

Result<MutableBytes> Disk::Blocks(uint32_t mediaId, EFI_LBA lba, size_t size) const
{
    TRY(Require(mediaId == Media.MediaId, EFI_MEDIA_CHANGED));
    TRY(Require(size % kBlockSize == 0, EFI_BAD_BUFFER_SIZE));
    // Checked before the multiplication below, which therefore cannot overflow. A run that starts
    // on the disk but ends past it is left to Slice.
    TRY(Require(lba <= Media.LastBlock, EFI_INVALID_PARAMETER));
    return Require(Slice(Contents, lba * kBlockSize, size), EFI_INVALID_PARAMETER);
}

EFI_STATUS Disk::Read(uint32_t mediaId, EFI_LBA lba, size_t size, void* buffer) const
{
    const Bytes blocks = TRY(Blocks(mediaId, lba, size));
    std::copy(blocks.begin(), blocks.end(), static_cast<uint8_t*>(buffer));
    return EFI_SUCCESS;
}

EFI_STATUS Disk::Write(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer) const
{
    const MutableBytes blocks = TRY(Blocks(mediaId, lba, size));
    TRY(MayWrite());
    std::copy_n(static_cast<const uint8_t*>(buffer), size, blocks.begin());
    return EFI_SUCCESS;
}

Flash::Flash(MutableBytes contents)
    : Contents(contents),
      Protocol{
          .Size = contents.size(),
          .BlockSize = kBlockSize,
          .Read = Forward<&Flash::Protocol, &Flash::Read>,
          .Write = Forward<&Flash::Protocol, &Flash::Write>,
          .Erase = Forward<&Flash::Protocol, &Flash::Erase>,
      }
{}

EFI_STATUS Flash::Read(size_t offset, size_t size, void* buffer) const
{
    const Bytes cells = TRY(Require(Slice(Contents, offset, size), EFI_INVALID_PARAMETER));
    std::copy(cells.begin(), cells.end(), static_cast<uint8_t*>(buffer));
    return EFI_SUCCESS;
}

EFI_STATUS Flash::Write(size_t offset, size_t size, const void* buffer) const
{
    const MutableBytes cells = TRY(Require(Slice(Contents, offset, size), EFI_INVALID_PARAMETER));
    TRY(MayWrite());
    // Writing can only clear bits, as in NOR flash: 0x3C over 0xF0 leaves 0x30. It takes an Erase
    // to set them again.
    std::transform(cells.begin(), cells.end(), static_cast<const uint8_t*>(buffer), cells.begin(),
                   std::bit_and());
    return EFI_SUCCESS;
}

EFI_STATUS Flash::Erase(size_t block) const
{
    // `block` is an index, not an offset: block 3 covers bytes 12288 to 16383.
    const MutableBytes cells =
        TRY(Require(Slice(Contents, block * kBlockSize, kBlockSize), EFI_INVALID_PARAMETER));
    TRY(MayWrite());
    std::fill(cells.begin(), cells.end(), UINT8_MAX);
    return EFI_SUCCESS;
}

} // namespace standin::board
