#include "standin/storage/block_device.h"

#include "base/arithmetic.h"
#include "base/dxe/tpl.h"

namespace standin::storage {

BlockDevice::BlockDevice()
{
    BlockIo = {
        .Revision = EFI_BLOCK_IO_PROTOCOL_REVISION,
        .Media = &Media,
        .Reset = [](EFI_BLOCK_IO_PROTOCOL* self, bool) { return self->FlushBlocks(self); },
        .ReadBlocks = Forward<&BlockDevice::BlockIo, &BlockDevice::ReadBlocks>,
        .WriteBlocks = Forward<&BlockDevice::BlockIo, &BlockDevice::WriteBlocks>,
        .FlushBlocks = Forward<&BlockDevice::BlockIo, &BlockDevice::FlushBlocks>,
    };
}

EFI_STATUS BlockDevice::Check(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer) const
{
    TRY(Require(mediaId == Media.MediaId, EFI_MEDIA_CHANGED));
    TRY(Require(size % Media.BlockSize == 0, EFI_BAD_BUFFER_SIZE));
    const bool fits = FitsWithin(lba, size / Media.BlockSize, Media.LastBlock + 1);
    return Require(size == 0 || (buffer && fits), EFI_INVALID_PARAMETER);
}

EFI_STATUS BlockDevice::ReadBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, void* buffer)
{
    TRY(Check(mediaId, lba, size, buffer));
    const RaisedTpl tpl(TPL_CALLBACK);
    return size > 0 ? Read(lba, MutableBytesAt(buffer, size)) : EFI_SUCCESS;
}

EFI_STATUS BlockDevice::WriteBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer)
{
    TRY(Require(!Media.ReadOnly, EFI_WRITE_PROTECTED));
    TRY(Check(mediaId, lba, size, buffer));
    const RaisedTpl tpl(TPL_CALLBACK);
    return size > 0 ? Write(lba, BytesAt(buffer, size)) : EFI_SUCCESS;
}

EFI_STATUS BlockDevice::FlushBlocks()
{
    const RaisedTpl tpl(TPL_CALLBACK);
    return Media.ReadOnly ? EFI_SUCCESS : Flush();
}

} // namespace standin::storage
