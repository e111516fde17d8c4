// Runs QEMU's script that places its ACPI tables in memory and links them to each other.
#pragma once

#include "standin/tables/fw_cfg.h"
#include "uefi/acpi.h"

namespace standin::tables {

// QEMU describes the chipset and the PCI windows as they are at this moment. The memory is kept
// only if the whole script succeeds.
Result<const ACPI_ROOT_POINTER*> LoadQemuTables(const FwCfg& device);

} // namespace standin::tables
