// Partition tables as sfdisk and xorriso write them, and Disk I/O, through which they are read.
#include <random>

#include "standin/storage/partition/tables.h"
#include "tests/unit/standin/storage/workshop.h"

namespace {

using namespace standin::storage;
using Layout = std::vector<std::array<uint64_t, 3>>; // number, first sector, sectors

constexpr uint32_t kSectorSize = 512; // sfdisk's

class PartitionTables : public Workshop {
protected:
    Data Partitioned(const std::string& script) const
    {
        return Make("truncate -s 1M image && printf '" + script + "' | sfdisk image");
    }

    // Reports positions in 512-byte sectors whatever the disk's block size, so layouts can be
    // compared across block sizes. A failed search gives an empty layout, just like a disk without
    // partitions.
    static Layout LayoutOf(Data image, uint32_t blockSize = kSectorSize)
    {
        MemoryDisk disk(std::move(image), blockSize);
        Layout layout;
        for (const PARTITION& partition : FindPartitions(disk.AsDisk()).ValueOr({}))
            layout.push_back({partition.Node.HardDrive.PartitionNumber,
                              partition.Offset / kSectorSize, partition.Size / kSectorSize});
        return layout;
    }
};

TEST_F(PartitionTables, GptFallsBackOnItsBackup)
{
    Data image = Partitioned("label: gpt\\nfirst-lba: 34\\nimage1: "
                             "start=40,size=100,type=U,uuid=01234567-89ab-4def-8123-"
                             "456789abcdef\\nimage3: start=200,size=50\\n");
    // The partitions keep the numbers of their table slots, so the unused slot 2 leaves a gap.
    const Layout layout = {{1, 40, 100}, {3, 200, 50}};
    EXPECT_EQ(LayoutOf(image), layout);
    EXPECT_EQ(LayoutOf(image, 1), layout);

    MemoryDisk disk(image);
    const PARTITION first = (*FindPartitions(disk.AsDisk()))[0];
    EXPECT_EQ(ReadAt<EFI_GUID>(first.Node.HardDrive.Signature),
              "01234567-89ab-4def-8123-456789abcdef"_guid);
    EXPECT_TRUE(first.Info.System);

    // The first entry of the table in sector 2, then the backup header in the last sector, each
    // no longer matching its checksum.
    constexpr size_t kEntries = 2 * kSectorSize, kFirstUsableLbaAt = 40;
    // The primary header's checksum covers the entries, so this one changed byte at 1024 and up
    // must turn the search to the backup table.
    image[kEntries + offsetof(EFI_PARTITION_ENTRY, StartingLBA)]++;
    EXPECT_EQ(LayoutOf(image), layout);
    // With both copies invalid nothing may be reported, not even the protective MBR record that
    // covers a GPT disk.
    image[image.size() - kSectorSize + kFirstUsableLbaAt]++;
    EXPECT_EQ(LayoutOf(image), Layout());
}

TEST_F(PartitionTables, MbrWithLogicalPartitionsAndDamage)
{
    Data image = Partitioned("label: "
                             "dos\\nstart=8,size=100\\nstart=200,size=1000,type=5\\nstart=210,size="
                             "20\\nstart=300,size=30\\n");
    // Logical partitions count from 5, as 1 to 4 belong to the main table. The extended partition
    // in slot 2 is a container and is not listed.
    EXPECT_EQ(LayoutOf(image), (Layout{{1, 8, 100}, {5, 210, 20}, {6, 300, 30}}));

    // The extended partition's first table names itself as the next one.
    constexpr size_t kRecords = 446, kExtended = 200 * kSectorSize;
    constexpr size_t kNextTable = kRecords + sizeof(MBR_PARTITION_RECORD);
    // Links between these tables count from the start of the extended partition, so 0 leads back
    // to sector 200. The walk must stop there and still keep partition 5.
    WriteAt<uint32_t>(image, kExtended + kNextTable + offsetof(MBR_PARTITION_RECORD, StartingLBA),
                      0);
    // Partition 1 now reaches far past the 2048 sectors of the image and must be dropped without
    // taking the others along.
    WriteAt<uint32_t>(image, kRecords + offsetof(MBR_PARTITION_RECORD, SizeInLBA), UINT32_MAX);
    EXPECT_EQ(LayoutOf(image), (Layout{{5, 210, 20}}));
}

// A bare FAT volume ends its first sector with the same signature as an MBR, so the signature
// alone must not make boot code pass for partition records.
TEST_F(PartitionTables, AVolumeIsNoTable)
{
    for (const char* command : {"mkfs.fat -C image 1024", "mkfs.fat --mbr=y -C image 1024",
                                "mformat -C -T 2048 -i image ::"})
        EXPECT_EQ(LayoutOf(Make(command)), Layout()) << command;
}

TEST_F(PartitionTables, ElToritoOnBlocksOfAnySize)
{
    const Data image =
        Make("mkdir cd && mkfs.fat -C cd/efi.img 200 && truncate -s 2048 cd/legacy && "
             "xorriso -as mkisofs -o image -b legacy -no-emul-boot -eltorito-alt-boot -e efi.img "
             "-no-emul-boot cd");
    const Data volume = Load("cd/efi.img");
    // El Torito counts in 2048-byte sectors, so offsets must be converted and not taken as the
    // disk's own blocks. The EFI image is the second boot entry, number 1 counting from zero.
    for (const uint32_t blockSize : {2048, 512, 1}) {
        MemoryDisk disk(image, blockSize);
        const Partitions partitions = FindPartitions(disk.AsDisk()).ValueOr({});
        ASSERT_EQ(partitions.Size(), 2);
        EXPECT_EQ(uint32_t{partitions[1].Node.Cdrom.BootEntry}, 1);
        EXPECT_TRUE(
            BytesEqual(Bytes(image).subspan(partitions[1].Offset, partitions[1].Size), volume));
    }
}

TEST(DiskIo, MovesAnyBytesOnBlocksOfAnySize)
{
    const FakeFirmware firmware;
    std::mt19937 random(1);
    for (const auto& [blockSize, alignment] :
         {std::pair(1, 0), {512, 0}, {520, 0}, {4096, 64}, {65536, 0}}) {
        // The size is rounded down to whole blocks: with 520 it is 384 * 520 = 199680.
        Data model(size_t{200000} / blockSize * blockSize);
        MemoryDisk disk(model, blockSize);
        disk.Media.IoAlign = alignment;
        for (int i = 0; i < 100; i++) {
            // Odd rounds move fewer than 1000 bytes, often within one block, and even rounds up to
            // 89999. The smallest model has 196608 bytes, so the modulus below stays positive.
            Data data(random() % (i % 2 ? 1000 : 90000), i);
            const size_t offset = random() % (model.size() - data.size());
            ASSERT_EQ(disk.AsDisk().Write(offset, data), EFI_SUCCESS);
            CopyBytes(MutableBytes(model).subspan(offset), data);
            // Half the offset gives a range that usually differs from the one just written and
            // still ends inside the disk.
            ASSERT_EQ(disk.AsDisk().Read(offset / 2, data), EFI_SUCCESS);
            ASSERT_TRUE(BytesEqual(data, Bytes(model).subspan(offset / 2, data.size())));
        }
        // Comparing the whole image also catches neighbours spoiled by a write that covers part of
        // a block.
        EXPECT_EQ(disk.Image, model);
        // Two bytes starting at the last one would run one byte past the end.
        EXPECT_EQ(disk.AsDisk().Read<uint16_t>(model.size() - 1).Status(), EFI_INVALID_PARAMETER);
    }
}

} // namespace
