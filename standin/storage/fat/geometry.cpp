#include "standin/storage/fat/geometry.h"

#include <bit>

namespace standin::storage::fat {
namespace {

constexpr uint32_t kMinSectorSize = 512;
constexpr uint32_t kMaxSectorSize = 4096;
constexpr uint8_t kMinMedia = 0xF0;
constexpr uint32_t kMaxFat12Clusters = 4084;
constexpr uint32_t kMaxFat16Clusters = 65524;
constexpr uint32_t kMaxFat32Clusters = 0x0FFFFFF5;

bool LooksLikeFat(const BOOT_SECTOR& boot)
{
    return std::has_single_bit(uint32_t{boot.SectorSize}) && boot.SectorSize >= kMinSectorSize &&
           boot.SectorSize <= kMaxSectorSize && std::has_single_bit(boot.SectorsPerCluster) &&
           boot.ReservedSectors > 0 && boot.TableCount > 0 && boot.Media >= kMinMedia;
}

EFI_STATUS CompleteFat32(const BOOT_SECTOR& boot, GEOMETRY& geometry)
{
    const auto reservedSector = [&](uint16_t sector) -> uint64_t {
        return sector < boot.ReservedSectors ? sector * geometry.SectorSize : 0;
    };
    geometry.EntryBits = 32;
    geometry.RootCluster = boot.RootCluster;
    geometry.InfoOffset = reservedSector(boot.InfoSector);
    const uint64_t backup = reservedSector(boot.BackupBootSector);
    geometry.IdentityOffsets = {sizeof(boot), backup ? backup + sizeof(boot) : 0};

    if (boot.Flags & kTablesNotMirrored) {
        const unsigned active = boot.Flags & kActiveTableMask;
        TRY(Require(active < boot.TableCount, EFI_VOLUME_CORRUPTED));
        geometry.TableOffset += active * geometry.TableSize;
        geometry.TableCount = 1;
    }
    TRY(Require(boot.Version == 0, EFI_UNSUPPORTED));
    return Require(geometry.ClusterCount <= kMaxFat32Clusters &&
                       geometry.Contains(boot.RootCluster),
                   EFI_VOLUME_CORRUPTED);
}

EFI_STATUS CompleteFat12Or16(GEOMETRY& geometry)
{
    geometry.EntryBits = geometry.ClusterCount <= kMaxFat12Clusters ? 12 : 16;
    geometry.IdentityOffsets = {offsetof(BOOT_SECTOR, TableSectors32), 0};
    return Require(geometry.ClusterCount <= kMaxFat16Clusters && geometry.RootSize > 0,
                   EFI_VOLUME_CORRUPTED);
}

} // namespace

Result<GEOMETRY> ReadGeometry(const Disk& disk)
{
    TRY(Require(disk.Size() >= kMinSectorSize, EFI_UNSUPPORTED));
    const BOOT_SECTOR boot = TRY(disk.Read<BOOT_SECTOR>(0));
    TRY(Require(LooksLikeFat(boot), EFI_UNSUPPORTED));

    const bool isFat32 = boot.TableSectors16 == 0;
    const uint64_t sectorSize = boot.SectorSize;
    GEOMETRY geometry = {
        .SectorSize = boot.SectorSize,
        .ClusterSize = uint32_t{boot.SectorSize} * boot.SectorsPerCluster,
        .TableOffset = boot.ReservedSectors * sectorSize,
        .TableSize = (isFat32 ? boot.TableSectors32 : boot.TableSectors16) * sectorSize,
        .TableCount = boot.TableCount,
        .RootSize = boot.RootEntries * uint32_t{sizeof(ENTRY)},
    };
    geometry.RootOffset = geometry.TableOffset + geometry.TableCount * geometry.TableSize;
    geometry.DataOffset = geometry.RootOffset + AlignUp(geometry.RootSize, sectorSize);

    const uint64_t size =
        (boot.TotalSectors16 ? boot.TotalSectors16 : boot.TotalSectors32) * sectorSize;
    TRY(Require(geometry.DataOffset < size && size <= disk.Size(), EFI_VOLUME_CORRUPTED));
    geometry.ClusterCount = (size - geometry.DataOffset) / geometry.ClusterSize;
    TRY(isFat32 ? CompleteFat32(boot, geometry) : CompleteFat12Or16(geometry));

    const uint64_t tableEntries = geometry.TableSize * 8 / geometry.EntryBits;
    TRY(Require(kFirstCluster + geometry.ClusterCount <= tableEntries, EFI_VOLUME_CORRUPTED));
    return geometry;
}

} // namespace standin::storage::fat
