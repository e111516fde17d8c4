#include "base/dxe/acpi.h"

#include "base/dxe/protocol.h"
#include "uefi/protocol/acpi_table.h"

Result<const ACPI_TABLE_HEADER*> FindAcpiTable(uint32_t signature, size_t size)
{
    const auto* tables = TRY(Require(LocateProtocolOrNull<EFI_ACPI_SDT_PROTOCOL>(), EFI_NOT_FOUND));
    for (size_t index = 0;; index++) {
        ACPI_TABLE_HEADER* table = nullptr;
        uint32_t version = 0;
        size_t key = 0;
        TRY(tables->GetAcpiTable(index, &table, &version, &key));
        if (table->Signature == signature && table->Length >= size)
            return table;
    }
}
