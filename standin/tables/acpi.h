// The ACPI tables that the operating system gets, behind the ACPI Table and ACPI SDT protocols.
#pragma once

#include "uefi/acpi.h"

namespace standin::tables {

// Starts with the tables that `machine` leads to, which stay where they are; with none if it is
// null.
EFI_STATUS PublishAcpi(const ACPI_ROOT_POINTER* machine);

} // namespace standin::tables
