// PCI configuration space through the I/O ports, which work before anything is set up.
#pragma once

#include "uefi/types.h"

namespace pei {

constexpr uint64_t PciAddress(uint8_t bus, uint8_t device, uint8_t function, uint16_t offset = 0)
{
    return uint64_t{bus} << 20 | uint64_t{device} << 15 | uint64_t{function} << 12 | offset;
}

// An access leaves the address port as it found it. The writers return what they wrote.
uint8_t PciConfigRead8(uint64_t address);
uint8_t PciConfigOr8(uint64_t address, uint8_t value);
uint16_t PciConfigRead16(uint64_t address);
uint32_t PciConfigWrite32(uint64_t address, uint32_t value);
uint32_t PciConfigAndOr32(uint64_t address, uint32_t andValue, uint32_t orValue);

} // namespace pei
