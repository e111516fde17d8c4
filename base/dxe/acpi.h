// Finding an installed ACPI table through the ACPI SDT protocol.
#pragma once

#include "base/result.h"
#include "uefi/acpi.h"

// The first installed table of that signature that holds at least `size` bytes. The table stays
// the firmware's: it is read in place.
Result<const ACPI_TABLE_HEADER*> FindAcpiTable(uint32_t signature, size_t size);

template <typename TABLE>
Result<const TABLE*> FindAcpiTable(uint32_t signature)
{
    const ACPI_TABLE_HEADER* table = TRY(FindAcpiTable(signature, sizeof(TABLE)));
    return reinterpret_cast<const TABLE*>(table);
}
