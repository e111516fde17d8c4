// PCI I/O: one function of a PCI device.
#pragma once

#include "uefi/protocol/pci_root_bridge_io.h"

inline constexpr EFI_GUID gPciIoProtocolGuid = "4cf5b200-68b8-4ca5-9eec-b23e3f50029a"_guid;

constexpr uint64_t EFI_PCI_IO_ATTRIBUTE_IO = 0x0100;
constexpr uint64_t EFI_PCI_IO_ATTRIBUTE_MEMORY = 0x0200;
constexpr uint64_t EFI_PCI_IO_ATTRIBUTE_BUS_MASTER = 0x0400;
constexpr uint64_t EFI_PCI_IO_ATTRIBUTE_DUAL_ADDRESS_CYCLE = 0x8000;

// As a BAR index, it makes the offset an address.
constexpr uint8_t EFI_PCI_IO_PASS_THROUGH_BAR = 0xFF;

enum EFI_PCI_IO_PROTOCOL_OPERATION : uint32_t {
    EfiPciIoOperationBusMasterRead,
    EfiPciIoOperationBusMasterWrite,
    EfiPciIoOperationBusMasterCommonBuffer,
    EfiPciIoOperationMaximum,
};

enum EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION : uint32_t {
    EfiPciIoAttributeOperationGet,
    EfiPciIoAttributeOperationSet,
    EfiPciIoAttributeOperationEnable,
    EfiPciIoAttributeOperationDisable,
    EfiPciIoAttributeOperationSupported,
    EfiPciIoAttributeOperationMaximum,
};

struct EFI_PCI_IO_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gPciIoProtocolGuid;
    using SELF = EFI_PCI_IO_PROTOCOL;

    struct BAR_ACCESS {
        EFI_STATUS(*Read)
        (SELF* self, EFI_IO_WIDTH width, uint8_t bar, uint64_t offset, size_t count, void* buffer);
        EFI_STATUS(*Write)
        (SELF* self, EFI_IO_WIDTH width, uint8_t bar, uint64_t offset, size_t count,
         const void* buffer);
    };

    EFI_STATUS(*PollMem)
    (SELF* self, EFI_IO_WIDTH width, uint8_t bar, uint64_t offset, uint64_t mask, uint64_t value,
     uint64_t delay, uint64_t* result);
    EFI_STATUS(*PollIo)
    (SELF* self, EFI_IO_WIDTH width, uint8_t bar, uint64_t offset, uint64_t mask, uint64_t value,
     uint64_t delay, uint64_t* result);
    BAR_ACCESS Mem;
    BAR_ACCESS Io;
    EFI_IO_ACCESS<SELF, uint32_t> Pci;
    EFI_STATUS(*CopyMem)
    (SELF* self, EFI_IO_WIDTH width, uint8_t destinationBar, uint64_t destinationOffset,
     uint8_t sourceBar, uint64_t sourceOffset, size_t count);
    EFI_STATUS(*Map)
    (SELF* self, EFI_PCI_IO_PROTOCOL_OPERATION operation, void* hostAddress, size_t* size,
     EFI_PHYSICAL_ADDRESS* deviceAddress, void** mapping);
    EFI_STATUS (*Unmap)(SELF* self, void* mapping);
    EFI_STATUS(*AllocateBuffer)
    (SELF* self, EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, size_t pages,
     void** hostAddress, uint64_t attributes);
    EFI_STATUS (*FreeBuffer)(SELF* self, size_t pages, void* hostAddress);
    EFI_STATUS (*Flush)(SELF* self);
    EFI_STATUS(*GetLocation)
    (SELF* self, size_t* segment, size_t* bus, size_t* device, size_t* function);
    EFI_STATUS(*Attributes)
    (SELF* self, EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION operation, uint64_t attributes,
     uint64_t* result);
    EFI_STATUS (*GetBarAttributes)(SELF* self, uint8_t bar, uint64_t* supports, void** resources);
    EFI_STATUS(*SetBarAttributes)
    (SELF* self, uint64_t attributes, uint8_t bar, uint64_t* offset, uint64_t* length);
    uint64_t RomSize;
    void* RomImage;
};
static_assert(sizeof(EFI_PCI_IO_PROTOCOL) == 160);
