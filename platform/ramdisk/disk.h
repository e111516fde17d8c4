// One range of memory as a block device.
#pragma once

#include "base/device_path.h"
#include "base/list.h"
#include "base/result.h"
#include "uefi/ifr.h"
#include "uefi/protocol/block_io2.h"

namespace ramdisk {

struct RAM_DISK_RECORD {
    // The size is not 0.
    RAM_DISK_RECORD(uint64_t startingAddress, uint64_t size, const EFI_GUID& type);

    uint64_t EndingAddress() const { return StartingAddress + (Size - 1); }
    RAM_DISK_DEVICE_PATH Node() const;

    EFI_STATUS InstallInterfaces();
    EFI_STATUS UninstallInterfaces();

    Signed<::Signature("RDSK")> Signature;
    EFI_HANDLE Handle = nullptr;
    EFI_BLOCK_IO_PROTOCOL BlockIo;
    EFI_BLOCK_IO2_PROTOCOL BlockIo2;
    EFI_BLOCK_IO_MEDIA Media = {.MediaPresent = true};
    DpOwner DevicePath;
    const uint64_t StartingAddress;
    const uint64_t Size;
    const EFI_GUID TypeGuid;

    // The memory, if the form made the disk. Whoever else registers one keeps what is theirs.
    PoolPtr<uint8_t> CreatedByForm;
    bool InNfit = false;
    EFI_QUESTION_ID FormQuestionId = 0;
    bool FormSelected = false;
    LINK_NODE Link;

private:
    Result<uint8_t*> Blocks(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer) const;

    EFI_STATUS ReadBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, void* buffer);
    EFI_STATUS WriteBlocks(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer);
    EFI_STATUS ReadBlocksEx(uint32_t mediaId, EFI_LBA lba, EFI_BLOCK_IO2_TOKEN* token, size_t size,
                            void* buffer);
    EFI_STATUS WriteBlocksEx(uint32_t mediaId, EFI_LBA lba, EFI_BLOCK_IO2_TOKEN* token, size_t size,
                             const void* buffer);
    EFI_STATUS FlushBlocksEx(EFI_BLOCK_IO2_TOKEN* token);
};

} // namespace ramdisk
