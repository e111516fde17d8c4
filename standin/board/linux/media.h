// The disks and the flash of the Linux board, over bytes that are somebody else's.
#pragma once

#include "base/device_path.h"
#include "base/record.h"
#include "standin/runtime/flash.h"
#include "uefi/protocol/block_io.h"

namespace standin::board {

// Must stay where it was built, since Protocol.Media points into the object itself; a copy would
// still point at the first one.
struct Disk {
    static constexpr uint32_t kBlockSize = 512;

    Disk(MutableBytes contents, size_t slot);

    Result<MutableBytes> Blocks(uint32_t mediaId, EFI_LBA lba, size_t size) const;
    EFI_STATUS Read(uint32_t mediaId, EFI_LBA lba, size_t size, void* buffer) const;
    EFI_STATUS Write(uint32_t mediaId, EFI_LBA lba, size_t size, const void* buffer) const;

    MutableBytes Contents;
    // Packed so that the nodes lie back to back, as a device path is walked by the length of each
    // node.
    struct [[gnu::packed]] {
        ACPI_HID_DEVICE_PATH Root;
        PCI_DEVICE_PATH Function;
        EFI_DEVICE_PATH_PROTOCOL End;
    } Path;
    EFI_BLOCK_IO_MEDIA Media;
    EFI_BLOCK_IO_PROTOCOL Protocol;
};

struct Flash {
    static constexpr size_t kBlockSize = 4096;

    explicit Flash(MutableBytes contents);

    EFI_STATUS Read(size_t offset, size_t size, void* buffer) const;
    // Can be const although it changes the flash, since Contents is only a view of bytes kept
    // elsewhere.
    EFI_STATUS Write(size_t offset, size_t size, const void* buffer) const;
    EFI_STATUS Erase(size_t block) const;

    MutableBytes Contents;
    FLASH_PROTOCOL Protocol;
};

} // namespace standin::board
