// Tells the operating system of the disks that lie in reserved memory, through ACPI's NFIT.
#pragma once

#include <optional>

#include "platform/ramdisk/disk.h"
#include "uefi/protocol/acpi_table.h"

namespace ramdisk {

// The table may be someone else's, whose structures stay. A failure leaves it as it was.
class Nfit {
public:
    Nfit(EFI_ACPI_TABLE_PROTOCOL& tables, EFI_ACPI_SDT_PROTOCOL& directory)
        : tables_(tables), directory_(directory)
    {}

    // EFI_NOT_FOUND for a disk whose memory the operating system is free to reuse.
    EFI_STATUS AddNfitRange(RAM_DISK_RECORD& disk);
    EFI_STATUS RemoveNfitRange(const RAM_DISK_RECORD& disk);

private:
    struct INSTALLED {
        Bytes Table;
        size_t Key;
    };

    Result<INSTALLED> Find() const;
    EFI_STATUS Install(Bytes table);
    EFI_STATUS Replace(const INSTALLED& old, Bytes table);
    EFI_STATUS InstallRamDiskSsdt();

    EFI_ACPI_TABLE_PROTOCOL& tables_;
    EFI_ACPI_SDT_PROTOCOL& directory_;
    std::optional<size_t> ssdtKey_;
};

} // namespace ramdisk
