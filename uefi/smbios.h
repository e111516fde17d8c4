// SMBIOS: the entry points, and the header of every structure.
#pragma once

#include "uefi/types.h"

// Configuration tables that point to the 32-bit and the 64-bit entry point.
inline constexpr EFI_GUID gSmbiosTableGuid = "eb9d2d31-2d88-11d3-9a16-0090273fc14d"_guid;
inline constexpr EFI_GUID gSmbios3TableGuid = "f2fd1544-9794-4a2c-992e-e5bbcf20e394"_guid;

struct [[gnu::packed]] SMBIOS_ENTRY_POINT {
    char Anchor[4]; // "_SM_"
    uint8_t Checksum;
    uint8_t Length;
    uint8_t MajorVersion;
    uint8_t MinorVersion;
    uint16_t MaxStructureSize;
    uint8_t Revision;
    uint8_t FormattedArea[5];
    char IntermediateAnchor[5]; // "_DMI_"
    uint8_t IntermediateChecksum;
    uint16_t TableLength;
    uint32_t TableAddress;
    uint16_t StructureCount;
    uint8_t BcdRevision;
};
static_assert(sizeof(SMBIOS_ENTRY_POINT) == 31);

struct [[gnu::packed]] SMBIOS3_ENTRY_POINT {
    char Anchor[5]; // "_SM3_"
    uint8_t Checksum;
    uint8_t Length;
    uint8_t MajorVersion;
    uint8_t MinorVersion;
    uint8_t DocRevision;
    uint8_t Revision;
    uint8_t Reserved;
    uint32_t TableMaximumSize;
    uint64_t TableAddress;
};
static_assert(sizeof(SMBIOS3_ENTRY_POINT) == 24);

// Length covers the formatted part. Texts follow it, and two NULs in a row end the structure.
struct [[gnu::packed]] SMBIOS_HEADER {
    uint8_t Type;
    uint8_t Length;
    uint16_t Handle;
};
static_assert(sizeof(SMBIOS_HEADER) == 4);

constexpr uint8_t SMBIOS_TYPE_BIOS_INFORMATION = 0;
constexpr uint8_t SMBIOS_TYPE_END_OF_TABLE = 127;

// A text is given by its number, counted from 1.
struct [[gnu::packed]] SMBIOS_BIOS_INFORMATION {
    SMBIOS_HEADER Header;
    uint8_t Vendor;
    uint8_t Version;
    uint16_t StartingSegment;
    uint8_t ReleaseDate;
    uint8_t RomSize;
    uint64_t Characteristics;
    uint8_t CharacteristicsExtension[2];
    uint8_t MajorRelease;
    uint8_t MinorRelease;
    uint8_t ControllerMajorRelease;
    uint8_t ControllerMinorRelease;
};
static_assert(sizeof(SMBIOS_BIOS_INFORMATION) == 24);

// Of the next three structures only the beginning is declared.
constexpr uint8_t SMBIOS_TYPE_SYSTEM_INFORMATION = 1;
constexpr uint8_t SMBIOS_TYPE_PROCESSOR_INFORMATION = 4;
constexpr uint8_t SMBIOS_TYPE_MEMORY_ARRAY_MAPPED_ADDRESS = 19;

struct [[gnu::packed]] SMBIOS_SYSTEM_INFORMATION {
    SMBIOS_HEADER Header;
    uint8_t Manufacturer;
    uint8_t ProductName;
};
static_assert(sizeof(SMBIOS_SYSTEM_INFORMATION) == 6);

constexpr uint8_t SMBIOS_PROCESSOR_SOCKET_POPULATED = 0x40;

struct [[gnu::packed]] SMBIOS_PROCESSOR_INFORMATION {
    SMBIOS_HEADER Header;
    uint8_t Socket;
    uint8_t ProcessorType;
    uint8_t Family;
    uint8_t Manufacturer;
    uint64_t Id;
    uint8_t Version;
    uint8_t Voltage;
    uint16_t ExternalClock;
    uint16_t MaxSpeed;
    uint16_t CurrentSpeed; // MHz
    uint8_t Status;
};
static_assert(sizeof(SMBIOS_PROCESSOR_INFORMATION) == 25);

// In KiB. A StartingAddress of all ones says that SMBIOS_EXTENDED_ADDRESSES follow.
struct [[gnu::packed]] SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS {
    SMBIOS_HEADER Header;
    uint32_t StartingAddress;
    uint32_t EndingAddress;
    uint16_t MemoryArrayHandle;
    uint8_t PartitionWidth;
};
static_assert(sizeof(SMBIOS_MEMORY_ARRAY_MAPPED_ADDRESS) == 15);

// In bytes.
struct [[gnu::packed]] SMBIOS_EXTENDED_ADDRESSES {
    uint64_t StartingAddress;
    uint64_t EndingAddress;
};
