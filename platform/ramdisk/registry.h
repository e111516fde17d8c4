// The registered disks, and the protocol through which other images add and remove them.
#pragma once

#include "platform/ramdisk/disk.h"
#include "uefi/protocol/ram_disk.h"

namespace ramdisk {

extern const EFI_RAM_DISK_PROTOCOL gRamDiskProtocol;

// In the order of their registration.
const OwningList<&RAM_DISK_RECORD::Link>& RegisteredRamDisks();

// Connects the new disk. EFI_ALREADY_STARTED when one has the same path.
Result<RAM_DISK_RECORD*> RegisterDisk(uint64_t base, uint64_t size, const EFI_GUID& type,
                                      DpView parent);

// A disk that is in use stays whole.
EFI_STATUS UnregisterDisk(RAM_DISK_RECORD& disk);

// From now on ACPI lists the disks, if the firmware has ACPI tables.
void PublishDisks();

} // namespace ramdisk
