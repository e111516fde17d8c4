// A medium as partition tables and file systems see it: a run of bytes.
#pragma once

#include "base/byte_reader.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/disk_io.h"

namespace standin::storage {

// It stands for the medium that was in the device when it was made.
class Disk {
public:
    Disk(EFI_BLOCK_IO_PROTOCOL& blockIo, EFI_DISK_IO_PROTOCOL& diskIo)
        : blockIo_(&blockIo), diskIo_(&diskIo), mediaId_(blockIo.Media->MediaId)
    {}

    const EFI_BLOCK_IO_MEDIA& Media() const { return *blockIo_->Media; }
    uint64_t Size() const { return (Media().LastBlock + 1) * Media().BlockSize; }

    EFI_STATUS Read(uint64_t offset, MutableBytes buffer) const
    {
        return diskIo_->ReadDisk(diskIo_, mediaId_, offset, buffer.size(), buffer.data());
    }

    template <typename T>
    Result<T> Read(uint64_t offset) const
    {
        T record;
        TRY(Read(offset, MutableBytesOf(record)));
        return record;
    }

    EFI_STATUS Write(uint64_t offset, Bytes data) const
    {
        return diskIo_->WriteDisk(diskIo_, mediaId_, offset, data.size(), data.data());
    }

    // Empties the device's own write cache.
    EFI_STATUS Flush() const { return blockIo_->FlushBlocks(blockIo_); }

private:
    EFI_BLOCK_IO_PROTOCOL* blockIo_;
    EFI_DISK_IO_PROTOCOL* diskIo_;
    uint32_t mediaId_;
};

} // namespace standin::storage
