// The memory map, and the pages that are handed out from it.
#pragma once

#include "uefi/memory_type_information.h"
#include "uefi/pi/dxe_services.h"
#include "uefi/pi/hob.h"

namespace standin::core {

// Needs no pool. Gives the place that the HOB list moved to.
EFI_HOB_GENERIC_HEADER* BuildMemoryMap(EFI_HOB_GENERIC_HEADER* hobList);

// For each type, the pages that are in use now: the configuration table of that name.
MEMORY_TYPE_INFO_ENTRY* PagesInUseByType();

// One of the types that memory can be asked for as.
bool IsAllocatableType(EFI_MEMORY_TYPE type);

// Changes whenever the map does.
size_t MemoryMapKey();

EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, size_t pages,
                         EFI_PHYSICAL_ADDRESS* address);
EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS address, size_t pages);
EFI_STATUS GetMemoryMap(size_t* size, EFI_MEMORY_DESCRIPTOR* map, size_t* key,
                        size_t* descriptorSize, uint32_t* version);

// Together these put a device's memory that is needed at run time into the map.
EFI_STATUS AddMemorySpace(EFI_GCD_MEMORY_TYPE type, EFI_PHYSICAL_ADDRESS base, uint64_t length,
                          uint64_t capabilities);
EFI_STATUS SetMemorySpaceAttributes(EFI_PHYSICAL_ADDRESS base, uint64_t length,
                                    uint64_t attributes);

} // namespace standin::core
