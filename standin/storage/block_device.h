// Block I/O with its parameters checked, for whatever can move blocks.
#pragma once

#include "base/memory.h"
#include "base/record.h"
#include "base/result.h"
#include "uefi/protocol/block_io.h"

namespace standin::storage {

class BlockDevice {
public:
    BlockDevice();

    EFI_BLOCK_IO_MEDIA Media = {.MediaPresent = true};
    EFI_BLOCK_IO_PROTOCOL BlockIo;

protected:
    ~BlockDevice() = default;

    // At least one whole block, all on the medium. They are called at TPL_CALLBACK.
    virtual EFI_STATUS Read(EFI_LBA lba, MutableBytes blocks) = 0;
    virtual EFI_STATUS Write(EFI_LBA lba, Bytes blocks) = 0;
    virtual EFI_STATUS Flush() = 0;

private:
    EFI_STATUS Check(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer) const;
    EFI_STATUS ReadBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, void* buffer);
    EFI_STATUS WriteBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer);
    EFI_STATUS FlushBlocks();
};

} // namespace standin::storage
