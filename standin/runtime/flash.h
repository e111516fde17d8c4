// The flash that keeps the variables, as the runtime driver reaches it. A board that has no CFI
// chip installs this protocol instead.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gFlashProtocolGuid = "5d0c7e1b-93a4-4f62-b1d8-2e6a40c9f713"_guid;

struct FLASH_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gFlashProtocolGuid;

    size_t Size;
    size_t BlockSize;
    EFI_STATUS (*Read)(FLASH_PROTOCOL* self, size_t offset, size_t size, void* buffer);

    // Only clears bits.
    EFI_STATUS (*Write)(FLASH_PROTOCOL* self, size_t offset, size_t size, const void* buffer);

    // Sets every bit of the block with that number.
    EFI_STATUS (*Erase)(FLASH_PROTOCOL* self, size_t block);
};
