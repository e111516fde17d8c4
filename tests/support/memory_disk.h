// A disk in memory below the storage stand-in's own Disk I/O, for use with FakeFirmware.
#pragma once

#include <vector>

#include "base/dxe/file.h"
#include "standin/storage/block_device.h"
#include "standin/storage/disk_io.h"
#include "standin/storage/fat/file_handle.h"

class MemoryDisk final : public standin::storage::BlockDevice {
public:
    explicit MemoryDisk(std::vector<uint8_t> image, uint32_t blockSize = 512)
        : Image(std::move(image))
    {
        Media.BlockSize = blockSize;
        Media.LastBlock = Image.size() / blockSize - 1;
        gRuntimeServices->GetTime = [](EFI_TIME* time, EFI_TIME_CAPABILITIES*) {
            *time = {.Year = 2031, .Month = 3, .Day = 4, .Hour = 5, .Minute = 6, .Second = 8};
            return EFI_SUCCESS;
        };
    }

    standin::storage::Disk AsDisk() { return {BlockIo, diskIo_.Protocol}; }

    // The root of the FAT volume, which stays mounted while any file is open.
    Result<File> Mount()
    {
        using namespace standin::storage::fat;
        const VolumeRef volume = TRY(Volume::Mount(AsDisk()));
        EFI_FILE_PROTOCOL* root = TRY(FileHandle::OpenRoot(*volume));
        return File(root);
    }

    std::vector<uint8_t> Image;
    size_t Reads = 0;
    size_t Writes = 0;
    size_t FailingWrites[2] = {}; // from the first up to the second, as Writes counts them

private:
    EFI_STATUS Read(EFI_LBA lba, MutableBytes blocks) override
    {
        Reads++;
        CopyBytes(blocks, Bytes(Image).subspan(lba * Media.BlockSize, blocks.size()));
        return EFI_SUCCESS;
    }

    EFI_STATUS Write(EFI_LBA lba, Bytes blocks) override
    {
        const size_t number = Writes++;
        if (number >= FailingWrites[0] && number < FailingWrites[1])
            return EFI_DEVICE_ERROR;
        CopyBytes(MutableBytes(Image).subspan(lba * Media.BlockSize, blocks.size()), blocks);
        return EFI_SUCCESS;
    }

    EFI_STATUS Flush() override { return EFI_SUCCESS; }

    standin::storage::DiskIo diskIo_{BlockIo};
};
