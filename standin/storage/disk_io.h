// Disk I/O on top of Block I/O.
#pragma once

#include "base/pool.h"
#include "base/record.h"
#include "uefi/protocol/block_io.h"
#include "uefi/protocol/disk_io.h"

namespace standin::storage {

// Whole blocks go straight between the device and the caller's buffer.
class DiskIo {
public:
    explicit DiskIo(EFI_BLOCK_IO_PROTOCOL& device) : device_(device) {}

    EFI_STATUS Read(uint32_t mediaId, uint64_t offset, size_t size, void* buffer);
    EFI_STATUS Write(uint32_t mediaId, uint64_t offset, size_t size, const void* buffer);

    EFI_DISK_IO_PROTOCOL Protocol = {
        .Revision = EFI_DISK_IO_PROTOCOL_REVISION,
        .ReadDisk = Forward<&DiskIo::Protocol, &DiskIo::Read>,
        .WriteDisk = Forward<&DiskIo::Protocol, &DiskIo::Write>,
    };

private:
    // The front of a request, as much as one block transfer can serve.
    struct STEP {
        EFI_LBA Lba;
        size_t Skip; // bytes of the first block that come before the request
        size_t Size;
        PoolArray<uint8_t> Memory;
        MutableBytes Bounce; // aligned blocks in Memory; empty if the caller's buffer will do
    };

    EFI_STATUS Check(uint32_t mediaId, uint64_t offset, size_t size, const void* buffer) const;
    Result<STEP> PlanStep(uint64_t offset, Bytes rest) const;

    EFI_BLOCK_IO_PROTOCOL& device_;
};

} // namespace standin::storage
