// The master boot record, and the chain of records in an extended partition.
#include "standin/storage/partition/tables.h"

namespace standin::storage {
namespace {

struct [[gnu::packed]] MASTER_BOOT_RECORD {
    static constexpr uint16_t kSignature = 0xAA55;

    uint8_t Code[440];
    uint32_t DiskSignature;
    uint16_t Reserved;
    MBR_PARTITION_RECORD Records[4];
    uint16_t Signature;
};
static_assert(sizeof(MASTER_BOOT_RECORD) == 512);

enum PARTITION_TYPE : uint8_t {
    kUnused = 0x00,
    kExtended = 0x05,
    kExtendedLba = 0x0F,
    kExtendedLinux = 0x85,
    kProtective = 0xEE,
    kEfiSystem = 0xEF,
};

constexpr uint8_t kActive = 0x80;
constexpr uint32_t kFirstLogicalNumber = 5;
constexpr uint32_t kMaxLogicalPartitions = 128;

bool IsExtended(const MBR_PARTITION_RECORD& record)
{
    return record.OSIndicator == kExtended || record.OSIndicator == kExtendedLba ||
           record.OSIndicator == kExtendedLinux;
}

// A volume's boot sector ends in the same signature, but has code or text where the records are.
bool IsTable(const MASTER_BOOT_RECORD& table)
{
    return table.Signature == MASTER_BOOT_RECORD::kSignature &&
           std::all_of(std::begin(table.Records), std::end(table.Records),
                       [](const MBR_PARTITION_RECORD& record) {
                           return (record.BootIndicator & ~kActive) == 0;
                       });
}

bool IsProtective(const MASTER_BOOT_RECORD& table)
{
    return table.Signature == MASTER_BOOT_RECORD::kSignature &&
           std::any_of(std::begin(table.Records), std::end(table.Records),
                       [](const MBR_PARTITION_RECORD& record) {
                           return record.OSIndicator == kProtective;
                       });
}

struct MBR_READER {
    const Disk& Medium;
    uint32_t DiskSignature;
    Partitions Found;

    // A record that begins at its own table is how some formatters describe an undivided disk.
    EFI_STATUS Add(const MBR_PARTITION_RECORD& record, EFI_LBA table, uint32_t number)
    {
        if (record.OSIndicator == kUnused || record.StartingLBA == 0 || IsExtended(record))
            return EFI_SUCCESS;
        PARTITION partition = {
            .Node = {.HardDrive = {.PartitionNumber = number,
                                   .MBRType = MBR_TYPE_PCAT,
                                   .SignatureType = SIGNATURE_TYPE_MBR}},
            .Info = {.Type = PARTITION_TYPE_MBR,
                     .System = record.OSIndicator == kEfiSystem,
                     .Info = {.Mbr = record}},
        };
        CopyBytes(partition.Node.HardDrive.Signature, BytesOf(DiskSignature));
        return AddHardDrivePartition(Found, Medium, table + record.StartingLBA, record.SizeInLBA,
                                     partition);
    }

    // Each table of the chain has one partition, counted from the table, and a link to the next
    // table, counted from the start of the extended partition.
    EFI_STATUS AddLogical(const MBR_PARTITION_RECORD& extended)
    {
        const uint32_t sectorSize = SectorSizeOf(Medium);
        EFI_LBA lba = extended.StartingLBA;
        for (uint32_t i = 0; i < kMaxLogicalPartitions && lba < Medium.Size() / sectorSize; i++) {
            const auto table = TRY(Medium.Read<MASTER_BOOT_RECORD>(lba * sectorSize));
            if (!IsTable(table))
                break;
            TRY(Add(table.Records[0], lba, kFirstLogicalNumber + i));
            if (!IsExtended(table.Records[1]))
                break;
            lba = EFI_LBA{extended.StartingLBA} + table.Records[1].StartingLBA;
        }
        return EFI_SUCCESS;
    }
};

} // namespace

Result<bool> HasProtectiveMbr(const Disk& disk)
{
    const auto table = TRY(disk.Read<MASTER_BOOT_RECORD>(0));
    return IsProtective(table);
}

Result<Partitions> ReadMbr(const Disk& disk)
{
    const auto table = TRY(disk.Read<MASTER_BOOT_RECORD>(0));
    if (!IsTable(table) || IsProtective(table))
        return Partitions();

    MBR_READER reader = {.Medium = disk, .DiskSignature = table.DiskSignature};
    for (uint32_t i = 0; i < std::size(table.Records); i++)
        TRY(reader.Add(table.Records[i], 0, i + 1));
    const auto* extended =
        std::find_if(std::begin(table.Records), std::end(table.Records), IsExtended);
    if (extended != std::end(table.Records) && extended->StartingLBA != 0)
        TRY(reader.AddLogical(*extended));
    return std::move(reader.Found);
}

} // namespace standin::storage
