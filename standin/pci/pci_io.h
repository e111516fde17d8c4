// PCI I/O for one function.
#pragma once

#include "standin/pci/enumeration.h"
#include "uefi/protocol/pci_io.h"

namespace standin::pci {

// Devices see memory as the processor does, so the members that map it are not offered.
class PciIo {
public:
    explicit PciIo(const FUNCTION& function);

    Signed<::Signature("pcio")> Signature;
    EFI_PCI_IO_PROTOCOL Protocol;

private:
    template <auto Transfer, typename BUFFER>
    static EFI_STATUS AccessConfig(EFI_PCI_IO_PROTOCOL* self, EFI_IO_WIDTH width, uint32_t offset,
                                   size_t count, BUFFER* buffer);

    template <const REGION& Whole, auto Transfer, typename BUFFER>
    static EFI_STATUS AccessBar(EFI_PCI_IO_PROTOCOL* self, EFI_IO_WIDTH width, uint8_t bar,
                                uint64_t offset, size_t count, BUFFER* buffer);

    Result<const RESOURCE*> PlacedBar(uint8_t index) const;
    uint64_t SupportedAttributes() const;
    EFI_STATUS GetLocation(size_t* segment, size_t* bus, size_t* device, size_t* function) const;
    EFI_STATUS Attributes(EFI_PCI_IO_PROTOCOL_ATTRIBUTE_OPERATION operation, uint64_t attributes,
                          uint64_t* result) const;
    EFI_STATUS GetBarAttributes(uint8_t bar, uint64_t* supports, void** resources) const;

    const FUNCTION& function_;
    REGION config_;
};

} // namespace standin::pci
