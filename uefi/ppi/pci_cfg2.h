// PCI configuration space, reached through the services table.
#pragma once

#include "uefi/pi/pei_services.h"

using EFI_PEI_PCI_CFG_PPI_WIDTH = uint32_t;

struct EFI_PEI_PCI_CFG2_PPI {
    using TRANSFER = EFI_STATUS (*)(const EFI_PEI_SERVICES** services,
                                    const EFI_PEI_PCI_CFG2_PPI* self,
                                    EFI_PEI_PCI_CFG_PPI_WIDTH width, uint64_t address,
                                    void* buffer);

    TRANSFER Read;
    TRANSFER Write;
    EFI_STATUS(*Modify)
    (const EFI_PEI_SERVICES** services, const EFI_PEI_PCI_CFG2_PPI* self,
     EFI_PEI_PCI_CFG_PPI_WIDTH width, uint64_t address, void* setBits, void* clearBits);
    uint16_t Segment;
};
