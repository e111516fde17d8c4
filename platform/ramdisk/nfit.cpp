#include "platform/ramdisk/nfit.h"

#include "base/array.h"
#include "base/byte_reader.h"
#include "base/checksum.h"
#include "base/dxe/memory_map.h"
#include "base/dxe/own_section.h"
#include "uefi/nfit.h"

namespace ramdisk {
namespace {

constexpr uint64_t kSsdtTableId = Signature("RamDisk ");

constexpr NFIT_HEADER kEmptyNfit = {{
    .Signature = kNfitSignature,
    .Revision = 1,
    .OemId = {'Q', 'U', 'E', 'N', 'Z', ' '},
    .OemTableId = Signature("BROV    "),
    .OemRevision = 2,
    .CreatorId = Signature("    "),
    .CreatorRevision = 0x01000013,
}};

NFIT_SPA_RANGE RangeOf(const RAM_DISK_RECORD& disk)
{
    return {.Header = {NFIT_SPA_RANGE::kType, sizeof(NFIT_SPA_RANGE)},
            .TypeGuid = disk.TypeGuid,
            .Base = disk.StartingAddress,
            .Length = disk.Size};
}

EFI_STATUS RequireReservedMemory(const RAM_DISK_RECORD& disk)
{
    const MemoryMap map = TRY(MemoryMap::Read());
    for (size_t index = 0; index < map.Count(); index++) {
        const EFI_MEMORY_DESCRIPTOR& range = map[index];
        if (range.Type == EfiReservedMemoryType && range.PhysicalStart <= disk.StartingAddress &&
            FitsWithin(disk.StartingAddress - range.PhysicalStart, disk.Size,
                       range.NumberOfPages * EFI_PAGE_SIZE))
            return EFI_SUCCESS;
    }
    return EFI_NOT_FOUND;
}

// `first` begins with the header, which gets the new length and checksum.
Result<Array<uint8_t>> JoinTable(Bytes first, Bytes second)
{
    Array<uint8_t> table;
    TRY(Allocated(table.AppendAll(first) && table.AppendAll(second)));
    ACPI_TABLE_HEADER& header = *OverlayAt<ACPI_TABLE_HEADER>(table.Span());
    header.Length = table.Size();
    UpdateChecksum8(header.Checksum, table.Span());
    return table;
}

Result<size_t> OffsetOfRange(Bytes table, const RAM_DISK_RECORD& disk)
{
    ByteReader reader(table);
    reader.Skip(sizeof(NFIT_HEADER));
    while (const auto header = reader.Peek<NFIT_STRUCTURE_HEADER>()) {
        const auto range = reader.Peek<NFIT_SPA_RANGE>();
        if (range && header->Type == NFIT_SPA_RANGE::kType && header->Length == sizeof(*range) &&
            range->Base == disk.StartingAddress && range->Length == disk.Size &&
            range->TypeGuid == disk.TypeGuid)
            return reader.Offset();
        if (header->Length < sizeof(*header) || !reader.Skip(header->Length))
            break;
    }
    return EFI_NOT_FOUND;
}

} // namespace

EFI_STATUS Nfit::AddNfitRange(RAM_DISK_RECORD& disk)
{
    TRY(RequireReservedMemory(disk));
    const NFIT_SPA_RANGE range = RangeOf(disk);
    if (const Result<INSTALLED> old = Find()) {
        const Array<uint8_t> table = TRY(JoinTable(old->Table, BytesOf(range)));
        TRY(Replace(*old, table.Span()));
    } else {
        TRY(InstallRamDiskSsdt());
        const Array<uint8_t> table = TRY(JoinTable(BytesOf(kEmptyNfit), BytesOf(range)));
        TRY(Install(table.Span()));
    }
    disk.InNfit = true;
    return EFI_SUCCESS;
}

EFI_STATUS Nfit::RemoveNfitRange(const RAM_DISK_RECORD& disk)
{
    const INSTALLED old = TRY(Find());
    const size_t offset = TRY(OffsetOfRange(old.Table, disk));
    if (old.Table.size() > sizeof(NFIT_HEADER) + sizeof(NFIT_SPA_RANGE)) {
        const Array<uint8_t> table = TRY(
            JoinTable(old.Table.first(offset), old.Table.subspan(offset + sizeof(NFIT_SPA_RANGE))));
        return Replace(old, table.Span());
    }

    TRY(tables_.UninstallAcpiTable(&tables_, old.Key));
    if (const std::optional<size_t> key = std::exchange(ssdtKey_, std::nullopt))
        tables_.UninstallAcpiTable(&tables_, *key);
    return EFI_SUCCESS;
}

Result<Nfit::INSTALLED> Nfit::Find() const
{
    ACPI_TABLE_HEADER* table = nullptr;
    uint32_t version = 0;
    size_t key = 0;
    for (size_t index = 0; !IsError(directory_.GetAcpiTable(index, &table, &version, &key));
         index++) {
        if (table->Signature == kNfitSignature && table->Length >= sizeof(NFIT_HEADER))
            return INSTALLED{BytesAt(table, table->Length), key};
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS Nfit::Install(Bytes table)
{
    size_t key = 0;
    return tables_.InstallAcpiTable(&tables_, table.data(), table.size(), &key);
}

EFI_STATUS Nfit::Replace(const INSTALLED& old, Bytes table)
{
    const auto saved = TRY(Allocated(PoolArray<uint8_t>::CopyOf(old.Table)));
    TRY(tables_.UninstallAcpiTable(&tables_, old.Key));
    const EFI_STATUS status = Install(table);
    if (IsError(status))
        Install(saved.Span());
    return status;
}

EFI_STATUS Nfit::InstallRamDiskSsdt()
{
    for (size_t instance = 0; !ssdtKey_; instance++) {
        const PoolArray<uint8_t> section = TRY(ReadOwnSection(EFI_SECTION_RAW, instance));
        const auto header = ReadAt<ACPI_TABLE_HEADER>(section.Span());
        if (header && header->OemTableId == kSsdtTableId) {
            size_t key = 0;
            TRY(tables_.InstallAcpiTable(&tables_, section.Data(), section.Size(), &key));
            ssdtKey_ = key;
        }
    }
    return EFI_SUCCESS;
}

} // namespace ramdisk
