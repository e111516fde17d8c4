// What mm and pci both need to know of a PCI root bridge.
#pragma once

#include "uefi/protocol/pci_root_bridge_io.h"

namespace shell::debug1 {

constexpr uint8_t kLastBus = 0xFF;
constexpr uint8_t kLastDevice = 0x1F;
constexpr uint8_t kLastFunction = 7;

// Whether `resources`, as the bridge's Configuration gave them, include this bus or address.
inline bool ResourcesInclude(const void* resources, uint8_t resourceType, uint64_t wanted)
{
    for (const auto* range = static_cast<const EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR*>(resources);
         range->Desc == ACPI_ADDRESS_SPACE_DESCRIPTOR; range++) {
        if (range->ResType == resourceType && range->AddrRangeMin <= wanted &&
            wanted <= range->AddrRangeMax)
            return true;
    }
    return false;
}

} // namespace shell::debug1
