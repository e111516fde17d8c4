// The boot images in the El Torito catalog of an ISO 9660 image, whatever blocks its device has.
#include <array>
#include <bit>
#include <numeric>

#include "standin/storage/partition/tables.h"

namespace standin::storage {
namespace {

constexpr uint64_t kIsoSectorSize = 2048;
constexpr uint64_t kVirtualSectorSize = 512;
constexpr uint64_t kFirstDescriptorSector = 16;
constexpr uint64_t kMaxDescriptors = 16;

struct [[gnu::packed]] VOLUME_DESCRIPTOR {
    static constexpr uint8_t kBootRecord = 0;
    static constexpr uint8_t kTerminator = 255;

    uint8_t Type;
    char StandardId[5];
    uint8_t Version;
    char BootSystemId[32];
    uint8_t BootId[32];
    uint32_t CatalogSector;
};
static_assert(sizeof(VOLUME_DESCRIPTOR) == 75);

// The catalog's other records have this size too, and none begins like a bootable entry.
struct CATALOG_ENTRY {
    static constexpr uint8_t kValidation = 0x01;
    static constexpr uint8_t kBootable = 0x88;
    static constexpr uint8_t kMediaMask = 0x0F;

    uint8_t Indicator;
    uint8_t Media;
    uint16_t LoadSegment;
    uint8_t SystemType;
    uint8_t Unused;
    uint16_t VirtualSectors;
    uint32_t Sector;
    uint8_t SelectionCriteria[20];
};
static_assert(sizeof(CATALOG_ENTRY) == 32);

using Catalog = std::array<CATALOG_ENTRY, kIsoSectorSize / sizeof(CATALOG_ENTRY)>;

// By media type; 0 where the entry itself says.
constexpr uint64_t kEmulatedSizes[] = {0, 1200 * kKiB, 1440 * kKiB, 2880 * kKiB};

bool HasSector(const Disk& disk, uint64_t sector)
{
    return sector < disk.Size() / kIsoSectorSize;
}

// 0 if there is none.
Result<uint32_t> FindCatalog(const Disk& disk)
{
    for (uint64_t i = 0; i < kMaxDescriptors && HasSector(disk, kFirstDescriptorSector + i); i++) {
        const auto descriptor =
            TRY(disk.Read<VOLUME_DESCRIPTOR>((kFirstDescriptorSector + i) * kIsoSectorSize));
        if (TextIn<char>(BytesOf(descriptor.StandardId)) != "CD001" ||
            descriptor.Type == VOLUME_DESCRIPTOR::kTerminator)
            break;
        if (descriptor.Type == VOLUME_DESCRIPTOR::kBootRecord &&
            TextIn<char>(BytesOf(descriptor.BootSystemId)).starts_with("EL TORITO SPECIFICATION"))
            return uint32_t{descriptor.CatalogSector};
    }
    return 0;
}

bool IsValid(const Catalog& catalog)
{
    const auto words = std::bit_cast<std::array<uint16_t, sizeof(CATALOG_ENTRY) / 2>>(catalog[0]);
    return catalog[0].Indicator == CATALOG_ENTRY::kValidation &&
           static_cast<uint16_t>(std::accumulate(words.begin(), words.end(), 0)) == 0;
}

// An image too large for the 16-bit count is given a count of 0 or 1, and reaches to the end.
uint64_t SizeOf(const CATALOG_ENTRY& entry, uint64_t room)
{
    const size_t media = entry.Media & CATALOG_ENTRY::kMediaMask;
    if (media < std::size(kEmulatedSizes) && kEmulatedSizes[media] != 0)
        return std::min(kEmulatedSizes[media], room);
    return entry.VirtualSectors > 1 ? std::min(entry.VirtualSectors * kVirtualSectorSize, room)
                                    : room;
}

} // namespace

Result<Partitions> ReadElTorito(const Disk& disk)
{
    Partitions partitions;
    const uint32_t sector = TRY(FindCatalog(disk));
    if (sector == 0 || !HasSector(disk, sector))
        return partitions;
    const Catalog catalog = TRY(disk.Read<Catalog>(sector * kIsoSectorSize));
    if (!IsValid(catalog))
        return partitions;

    const uint32_t unit = SectorSizeOf(disk);
    for (const CATALOG_ENTRY& entry : catalog) {
        if (entry.Indicator != CATALOG_ENTRY::kBootable || entry.Sector == 0 ||
            !HasSector(disk, entry.Sector))
            continue;
        const uint64_t offset = entry.Sector * kIsoSectorSize;
        const uint64_t room = disk.Size() - offset;
        const uint64_t count = std::min(DivideRoundingUp(SizeOf(entry, room), unit), room / unit);
        const CDROM_DEVICE_PATH node = {DpHeaderOf<CDROM_DEVICE_PATH>(),
                                        static_cast<uint32_t>(partitions.Size()), offset / unit,
                                        count};
        if (count > 0)
            TRY(Allocated(partitions.Append(
                {.Offset = offset, .Size = count * unit, .Node = {.Cdrom = node}})));
    }
    return partitions;
}

} // namespace standin::storage
