// How many pages of each memory type a boot is expected to need: a GUID HOB, and a variable.
#pragma once

#include "uefi/memory.h"

inline constexpr EFI_GUID gMemoryTypeInformationGuid = "4c19049f-4137-4dd3-9c10-8b97a83ffdfa"_guid;

// EfiMaxMemoryType ends a table of them.
struct MEMORY_TYPE_INFO_ENTRY {
    EFI_MEMORY_TYPE Type;
    uint32_t NumberOfPages;
};
static_assert(sizeof(MEMORY_TYPE_INFO_ENTRY) == 8);
