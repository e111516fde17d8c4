// ACPI: the root pointer, the header of every table, and the fixed tables' links.
#pragma once

#include "uefi/types.h"

// Configuration tables that point to the root pointer.
inline constexpr EFI_GUID gAcpi10TableGuid = "eb9d2d30-2d88-11d3-9a16-0090273fc14d"_guid;
inline constexpr EFI_GUID gAcpi20TableGuid = "8868e871-e4f1-11d3-bc22-0080c73c8881"_guid;

constexpr uint64_t kAcpiRootPointerSignature = Signature("RSD PTR ");

// Revision 0 ends before Length, and Checksum covers only that much.
struct [[gnu::packed]] ACPI_ROOT_POINTER {
    uint64_t Signature;
    uint8_t Checksum;
    char OemId[6];
    uint8_t Revision;
    uint32_t RsdtAddress;
    uint32_t Length;
    uint64_t XsdtAddress;
    uint8_t ExtendedChecksum;
    uint8_t Reserved[3];
};
static_assert(sizeof(ACPI_ROOT_POINTER) == 36);

struct [[gnu::packed]] ACPI_TABLE_HEADER {
    uint32_t Signature;
    uint32_t Length;
    uint8_t Revision;
    uint8_t Checksum;
    char OemId[6];
    uint64_t OemTableId;
    uint32_t OemRevision;
    uint32_t CreatorId;
    uint32_t CreatorRevision;
};
static_assert(sizeof(ACPI_TABLE_HEADER) == 36);

constexpr uint32_t kFadtSignature = Signature("FACP");
constexpr uint32_t kFacsSignature = Signature("FACS");
constexpr uint32_t kDsdtSignature = Signature("DSDT");
constexpr uint32_t kRsdtSignature = Signature("RSDT");
constexpr uint32_t kXsdtSignature = Signature("XSDT");

// How the Fixed ACPI Description Table begins.
struct [[gnu::packed]] ACPI_FADT_LINKS {
    ACPI_TABLE_HEADER Header;
    uint32_t Facs;
    uint32_t Dsdt;
};

// The Firmware ACPI Control Structure, where the operating system leaves its waking vector.
struct [[gnu::packed]] ACPI_FACS {
    static constexpr uint32_t kWake64Supported = 1 << 1; // in Flags
    static constexpr uint32_t kWake64Requested = 1 << 0; // in OspmFlags

    uint32_t Signature;
    uint32_t Length;
    uint32_t HardwareSignature;
    uint32_t FirmwareWakingVector;
    uint32_t GlobalLock;
    uint32_t Flags;
    uint64_t XFirmwareWakingVector;
    uint8_t Version;
    uint8_t Reserved[3];
    uint32_t OspmFlags;
};
static_assert(sizeof(ACPI_FACS) == 40);
