// The machine's one root bridge, and CPU I/O 2, which reaches whatever the processor can.
#pragma once

#include "standin/pci/enumeration.h"
#include "uefi/protocol/pci_root_bridge_io.h"

namespace standin::pci {

// Enumerates at once: the machine's ACPI tables are made from the result.
EFI_STATUS InstallRootBridge();

// Null for any other root bridge.
const TOPOLOGY* TopologyBelow(const EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL& rootBridge);

EFI_ACPI_ADDRESS_SPACE_DESCRIPTOR Describe(const RESOURCE& resource);

inline constexpr EFI_ACPI_END_TAG_DESCRIPTOR kEndOfResources = {ACPI_END_TAG_DESCRIPTOR};

} // namespace standin::pci
