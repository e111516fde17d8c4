// Makes a child with Block I/O of each partition of a disk.
#include "base/driver/controller_driver.h"
#include "standin/storage/block_device.h"
#include "standin/storage/drivers.h"
#include "standin/storage/partition/tables.h"

namespace standin::storage {
namespace {

class Partition final : public BlockDevice {
public:
    Partition(const Disk& disk, const PARTITION& place)
        : Info(place.Info), disk_(disk), offset_(place.Offset)
    {
        Info.Revision = EFI_PARTITION_INFO_PROTOCOL_REVISION;
        Media.MediaId = disk.Media().MediaId;
        Media.RemovableMedia = disk.Media().RemovableMedia;
        Media.ReadOnly = disk.Media().ReadOnly;
        Media.WriteCaching = disk.Media().WriteCaching;
        Media.LogicalPartition = true;
        Media.BlockSize = SectorSizeOf(disk);
        Media.LastBlock = place.Size / Media.BlockSize - 1;
    }

    EFI_PARTITION_INFO_PROTOCOL Info;

private:
    EFI_STATUS Read(EFI_LBA lba, MutableBytes blocks) override
    {
        return disk_.Read(offset_ + lba * Media.BlockSize, blocks);
    }
    EFI_STATUS Write(EFI_LBA lba, Bytes blocks) override
    {
        return disk_.Write(offset_ + lba * Media.BlockSize, blocks);
    }
    EFI_STATUS Flush() override { return disk_.Flush(); }

    Disk disk_;
    uint64_t offset_;
};

class PartitionedDisk : public Controller {
public:
    using TAKEN = EFI_DISK_IO_PROTOCOL;
    static constexpr char16_t kDriverName[] = u"Partition Driver (GPT, El Torito, MBR)";
    static constexpr uint32_t kVersion = 0x11; // ahead of the file systems

    static bool Supports(EFI_HANDLE controller, TAKEN&)
    {
        const auto* blockIo = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(controller);
        return blockIo && blockIo->Media->MediaPresent && !blockIo->Media->LogicalPartition &&
               DpOfHandle(controller);
    }

    EFI_STATUS Start(TAKEN& diskIo)
    {
        const Disk disk(*ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(Handle()), diskIo);
        const Partitions places = TRY(FindPartitions(disk));
        for (const PARTITION& place : places) {
            PoolPtr<Partition> partition = TRY(Allocated(PoolNew<Partition>(disk, place)));
            TRY(AddChild(DpAppendNode(DpOfHandle(Handle()), &place.Node.Header),
                         &partition->BlockIo, &partition->Info));
            TRY(Allocated(partitions_.Append(std::move(partition))));
        }
        return EFI_SUCCESS;
    }

private:
    Array<PoolPtr<Partition>> partitions_;
};

} // namespace

EFI_STATUS InstallPartitionDriver()
{
    return ControllerDriver<PartitionedDisk>::Install();
}

} // namespace standin::storage
