// ACPI Table and ACPI SDT: adding, removing and listing the tables that the operating system gets.
#pragma once

#include "uefi/acpi.h"

inline constexpr EFI_GUID gAcpiTableProtocolGuid = "ffe06bdd-6107-46a6-7bb2-5a9c7ec5275c"_guid;
inline constexpr EFI_GUID gAcpiSdtProtocolGuid = "eb97088e-cfdf-49c6-be4b-d906a5b20e86"_guid;

struct EFI_ACPI_TABLE_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gAcpiTableProtocolGuid;
    using SELF = EFI_ACPI_TABLE_PROTOCOL;

    EFI_STATUS (*InstallAcpiTable)(SELF* self, const void* table, size_t size, size_t* key);
    EFI_STATUS (*UninstallAcpiTable)(SELF* self, size_t key);
};

// Bits for the versions 1.0b, 2.0, 3.0, 4.0 and 5.0.
constexpr uint32_t kAllAcpiTableVersions = 0x3E;

struct EFI_ACPI_SDT_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gAcpiSdtProtocolGuid;
    using NOTIFY = EFI_STATUS (*)(ACPI_TABLE_HEADER* table, uint32_t version, size_t key);

    uint32_t AcpiVersion;
    EFI_STATUS(*GetAcpiTable)
    (size_t index, ACPI_TABLE_HEADER** table, uint32_t* version, size_t* key);
    EFI_STATUS (*RegisterNotify)(bool add, NOTIFY notify);
    EFI_STATUS (*Open)(void* buffer, void** object);
    EFI_STATUS (*OpenSdt)(size_t key, void** object);
    EFI_STATUS (*Close)(void* object);
    EFI_STATUS (*GetChild)(void* parent, void** child);
    EFI_STATUS(*GetOption)
    (void* object, size_t index, uint32_t* type, const void** data, size_t* size);
    EFI_STATUS (*SetOption)(void* object, size_t index, const void* data, size_t size);
    EFI_STATUS (*FindPath)(void* start, void* path, void** object);
};
static_assert(sizeof(EFI_ACPI_SDT_PROTOCOL) == 80);
