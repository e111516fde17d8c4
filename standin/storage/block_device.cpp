#include "standin/storage/block_device.h"

#include <algorithm>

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

template <auto Move, typename BYTE>
EFI_STATUS BlockDevice::Transfer(uint32_t mediaId, EFI_LBA lba, BYTE* buffer, size_t size)
{
    TRY(Require(mediaId == Media.MediaId, EFI_MEDIA_CHANGED));
    TRY(Require(size % Media.BlockSize == 0, EFI_BAD_BUFFER_SIZE));
    const bool fits = FitsWithin(lba, size / Media.BlockSize, Media.LastBlock + 1);
    TRY(Require(size == 0 || (buffer && fits), EFI_INVALID_PARAMETER));

    const RaisedTpl tpl(TPL_CALLBACK);
    const size_t most = std::max<size_t>(kMaxTransfer / Media.BlockSize, 1) * Media.BlockSize;
    for (size_t done = 0; done < size; done += most)
        TRY((this->*Move)(lba + done / Media.BlockSize,
                          {buffer + done, std::min(most, size - done)}));
    return EFI_SUCCESS;
}

EFI_STATUS BlockDevice::ReadBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, void* buffer)
{
    return Transfer<&BlockDevice::Read>(mediaId, lba, static_cast<uint8_t*>(buffer), size);
}

EFI_STATUS BlockDevice::WriteBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer)
{
    TRY(Require(!Media.ReadOnly, EFI_WRITE_PROTECTED));
    return Transfer<&BlockDevice::Write>(mediaId, lba, static_cast<const uint8_t*>(buffer), size);
}

EFI_STATUS BlockDevice::FlushBlocks()
{
    const RaisedTpl tpl(TPL_CALLBACK);
    return Media.ReadOnly ? EFI_SUCCESS : Flush();
}

} // namespace standin::storage
