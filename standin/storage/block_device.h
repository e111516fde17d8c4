// Block I/O with its parameters checked, for whatever can move blocks.
#pragma once

#include "base/arithmetic.h"
#include "base/memory.h"
#include "base/record.h"
#include "uefi/protocol/block_io.h"

namespace standin::storage {

class BlockDevice {
public:
    BlockDevice();

    EFI_BLOCK_IO_MEDIA Media = {.MediaPresent = true};
    EFI_BLOCK_IO_PROTOCOL BlockIo;

protected:
    static constexpr size_t kMaxTransfer = 4 * kMiB;

    ~BlockDevice() = default;

    // Whole blocks, at least one and at most kMaxTransfer bytes, all on the medium. They are called
    // at TPL_CALLBACK.
    virtual EFI_STATUS Read(EFI_LBA lba, MutableBytes blocks) = 0;
    virtual EFI_STATUS Write(EFI_LBA lba, Bytes blocks) = 0;
    virtual EFI_STATUS Flush() = 0;

private:
    template <auto Move, typename BYTE>
    EFI_STATUS Transfer(uint32_t mediaId, EFI_LBA lba, BYTE* buffer, size_t size);

    EFI_STATUS ReadBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, void* buffer);
    EFI_STATUS WriteBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer);
    EFI_STATUS FlushBlocks();
};

} // namespace standin::storage
