// The pool: blocks of a few sizes cut from pages, and whole pages for what is larger.
#pragma once

#include "uefi/memory.h"

namespace standin::core {

EFI_STATUS AllocatePool(EFI_MEMORY_TYPE type, size_t size, void** buffer);
EFI_STATUS FreePool(void* buffer);

// For the board. The second is false for what did not come from the first.
void* AllocateFromPages(EFI_MEMORY_TYPE type, size_t size);
bool FreeToPages(void* block);

} // namespace standin::core
