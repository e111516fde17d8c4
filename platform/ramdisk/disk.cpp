#include "platform/ramdisk/disk.h"

#include <numeric>

#include "base/dxe/protocol.h"

namespace ramdisk {
namespace {

constexpr uint64_t kLargestBlockSize = 512;

EFI_STATUS Complete(EFI_BLOCK_IO2_TOKEN* token)
{
    if (token && token->Event) {
        token->TransactionStatus = EFI_SUCCESS;
        gBootServices->SignalEvent(token->Event);
    }
    return EFI_SUCCESS;
}

} // namespace

RAM_DISK_RECORD::RAM_DISK_RECORD(uint64_t startingAddress, uint64_t size, const EFI_GUID& type)
    : StartingAddress(startingAddress), Size(size), TypeGuid(type)
{
    Media.BlockSize = std::gcd(size, kLargestBlockSize);
    Media.LastBlock = size / Media.BlockSize - 1;

    using SELF = RAM_DISK_RECORD;
    BlockIo = {
        .Revision = EFI_BLOCK_IO_PROTOCOL_REVISION,
        .Media = &Media,
        .Reset = [](EFI_BLOCK_IO_PROTOCOL*, bool) { return EFI_SUCCESS; },
        .ReadBlocks = Forward<&SELF::BlockIo, &SELF::ReadBlocks>,
        .WriteBlocks = Forward<&SELF::BlockIo, &SELF::WriteBlocks>,
        .FlushBlocks = [](EFI_BLOCK_IO_PROTOCOL*) { return EFI_SUCCESS; },
    };
    BlockIo2 = {
        .Media = &Media,
        .Reset = [](EFI_BLOCK_IO2_PROTOCOL*, bool) { return EFI_SUCCESS; },
        .ReadBlocksEx = Forward<&SELF::BlockIo2, &SELF::ReadBlocksEx>,
        .WriteBlocksEx = Forward<&SELF::BlockIo2, &SELF::WriteBlocksEx>,
        .FlushBlocksEx = Forward<&SELF::BlockIo2, &SELF::FlushBlocksEx>,
    };
}

RAM_DISK_DEVICE_PATH RAM_DISK_RECORD::Node() const
{
    return {DpHeaderOf<RAM_DISK_DEVICE_PATH>(), StartingAddress, EndingAddress(), TypeGuid};
}

EFI_STATUS RAM_DISK_RECORD::InstallInterfaces()
{
    return InstallProtocols(Handle, {&BlockIo, &BlockIo2, DevicePath.get()});
}

EFI_STATUS RAM_DISK_RECORD::UninstallInterfaces()
{
    return UninstallProtocols(Handle, {&BlockIo, &BlockIo2, DevicePath.get()});
}

// Where a transfer begins in the disk's memory.
Result<uint8_t*> RAM_DISK_RECORD::Blocks(uint32_t mediaId, EFI_LBA lba, size_t size,
                                         const void* buffer) const
{
    TRY(Require(mediaId == Media.MediaId, EFI_MEDIA_CHANGED));
    TRY(Require(buffer != nullptr, EFI_INVALID_PARAMETER));
    TRY(Require(size % Media.BlockSize == 0, EFI_BAD_BUFFER_SIZE));
    TRY(Require(size == 0 || FitsWithin(lba, size / Media.BlockSize, Media.LastBlock + 1),
                EFI_INVALID_PARAMETER));
    return PointerTo<uint8_t>(StartingAddress + lba * Media.BlockSize);
}

EFI_STATUS RAM_DISK_RECORD::ReadBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, void* buffer)
{
    const uint8_t* blocks = TRY(Blocks(mediaId, lba, size, buffer));
    MoveBytes(buffer, blocks, size);
    return EFI_SUCCESS;
}

EFI_STATUS RAM_DISK_RECORD::WriteBlocks(uint32_t mediaId, EFI_LBA lba, size_t size,
                                        const void* buffer)
{
    TRY(Require(mediaId != Media.MediaId || !Media.ReadOnly, EFI_WRITE_PROTECTED));
    uint8_t* blocks = TRY(Blocks(mediaId, lba, size, buffer));
    MoveBytes(blocks, buffer, size);
    return EFI_SUCCESS;
}

EFI_STATUS RAM_DISK_RECORD::ReadBlocksEx(uint32_t mediaId, EFI_LBA lba, EFI_BLOCK_IO2_TOKEN* token,
                                         size_t size, void* buffer)
{
    TRY(ReadBlocks(mediaId, lba, size, buffer));
    return Complete(token);
}

EFI_STATUS RAM_DISK_RECORD::WriteBlocksEx(uint32_t mediaId, EFI_LBA lba, EFI_BLOCK_IO2_TOKEN* token,
                                          size_t size, const void* buffer)
{
    TRY(WriteBlocks(mediaId, lba, size, buffer));
    return Complete(token);
}

EFI_STATUS RAM_DISK_RECORD::FlushBlocksEx(EFI_BLOCK_IO2_TOKEN* token)
{
    return Media.ReadOnly ? EFI_WRITE_PROTECTED : Complete(token);
}

} // namespace ramdisk
