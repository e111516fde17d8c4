// PCI Root Bridge I/O: the configuration, memory and port spaces below one root bridge.
#pragma once

#include "uefi/memory.h"
#include "uefi/protocol/cpu_io2.h"

inline constexpr EFI_GUID gPciRootBridgeIoProtocolGuid =
    "2f707ebb-4a1a-11d4-9a38-0090273fc14d"_guid;

// A register beyond the first 256 bytes goes in the high half.
constexpr uint64_t EfiPciAddress(uint8_t bus, uint8_t device, uint8_t function, uint32_t offset)
{
    return uint64_t{bus} << 24 | uint64_t{device} << 16 | uint64_t{function} << 8 |
           (offset < 256 ? offset : uint64_t{offset} << 32);
}

enum EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_OPERATION : uint32_t {
    EfiPciOperationBusMasterRead,
    EfiPciOperationBusMasterWrite,
    EfiPciOperationBusMasterCommonBuffer,
    EfiPciOperationBusMasterRead64,
    EfiPciOperationBusMasterWrite64,
    EfiPciOperationBusMasterCommonBuffer64,
    EfiPciOperationMaximum,
};

// Resources are described by a run of ACPI QWORD address space descriptors and an end tag.
constexpr uint8_t ACPI_ADDRESS_SPACE_DESCRIPTOR = 0x8A;
constexpr uint8_t ACPI_END_TAG_DESCRIPTOR = 0x79;
constexpr uint8_t ACPI_ADDRESS_SPACE_TYPE_MEM = 0;
constexpr uint8_t ACPI_ADDRESS_SPACE_TYPE_IO = 1;
constexpr uint8_t ACPI_ADDRESS_SPACE_TYPE_BUS = 2;

struct [[gnu::packed]] EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR {
    uint8_t Desc;
    uint16_t Len; // of what follows
    uint8_t ResType;
    uint8_t GenFlag;
    uint8_t SpecificFlag;
    uint64_t AddrSpaceGranularity;
    uint64_t AddrRangeMin;
    uint64_t AddrRangeMax;
    uint64_t AddrTranslationOffset;
    uint64_t AddrLen;
};
static_assert(sizeof(EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR) == 46);

struct EFI_ACPI_END_TAG_DESCRIPTOR {
    uint8_t Desc;
    uint8_t Checksum;
};

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gPciRootBridgeIoProtocolGuid;
    using SELF = EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL;

    EFI_HANDLE ParentHandle;
    EFI_STATUS(*PollMem)
    (SELF* self, EFI_IO_WIDTH width, uint64_t address, uint64_t mask, uint64_t value,
     uint64_t delay, uint64_t* result);
    EFI_STATUS(*PollIo)
    (SELF* self, EFI_IO_WIDTH width, uint64_t address, uint64_t mask, uint64_t value,
     uint64_t delay, uint64_t* result);
    EFI_IO_ACCESS<SELF> Mem;
    EFI_IO_ACCESS<SELF> Io;
    EFI_IO_ACCESS<SELF> Pci;
    EFI_STATUS(*CopyMem)
    (SELF* self, EFI_IO_WIDTH width, uint64_t destination, uint64_t source, size_t count);
    EFI_STATUS(*Map)
    (SELF* self, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_OPERATION operation, void* hostAddress,
     size_t* size, EFI_PHYSICAL_ADDRESS* deviceAddress, void** mapping);
    EFI_STATUS (*Unmap)(SELF* self, void* mapping);
    EFI_STATUS(*AllocateBuffer)
    (SELF* self, EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, size_t pages,
     void** hostAddress, uint64_t attributes);
    EFI_STATUS (*FreeBuffer)(SELF* self, size_t pages, void* hostAddress);
    EFI_STATUS (*Flush)(SELF* self);
    EFI_STATUS (*GetAttributes)(SELF* self, uint64_t* supports, uint64_t* attributes);
    EFI_STATUS(*SetAttributes)
    (SELF* self, uint64_t attributes, uint64_t* resourceBase, uint64_t* resourceLength);
    EFI_STATUS (*Configuration)(SELF* self, const void** resources);
    uint32_t SegmentNumber;
};
static_assert(sizeof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL) == 152);
