// A flash in memory whose power can be cut in the middle of a write or an erasure.
#pragma once

#include <algorithm>
#include <vector>

#include "base/memory.h"
#include "standin/runtime/flash.h"

// The static functions below get from the protocol pointer back to this object by a cast, so they
// work only on the base of a MemoryFlash.
class MemoryFlash : public FLASH_PROTOCOL {
public:
    explicit MemoryFlash(size_t size)
        : FLASH_PROTOCOL{size, 512, ReadBytes, WriteBytes, EraseBlock}, Contents(size, 0xFF)
    {}

    std::vector<uint8_t> Contents;
    // Writes and erasures draw on this together; reads are free.
    size_t BytesUntilCut = SIZE_MAX;

private:
    static EFI_STATUS Change(FLASH_PROTOCOL* self, size_t offset, size_t size, auto change)
    {
        auto& flash = *static_cast<MemoryFlash*>(self);
        // With 100 bytes left, an erasure of 512 changes the first 100 and fails. The count is
        // then 0, so further changes fail until the test raises it.
        const size_t done = std::min(size, flash.BytesUntilCut);
        for (size_t i = 0; i < done; i++)
            change(flash.Contents.at(offset + i), i);
        flash.BytesUntilCut -= done;
        return done == size ? EFI_SUCCESS : EFI_DEVICE_ERROR;
    }

    static EFI_STATUS ReadBytes(FLASH_PROTOCOL* self, size_t offset, size_t size, void* buffer)
    {
        MoveBytes(buffer, static_cast<MemoryFlash*>(self)->Contents.data() + offset, size);
        return EFI_SUCCESS;
    }

    static EFI_STATUS WriteBytes(FLASH_PROTOCOL* self, size_t offset, size_t size,
                                 const void* buffer)
    {
        // As in real flash, a write can only clear bits: 0xF0 written over 0x3C leaves 0x30.
        // Setting them again takes an erasure.
        return Change(self, offset, size,
                      [&](uint8_t& byte, size_t i) { byte &= BytesAt(buffer, size)[i]; });
    }

    static EFI_STATUS EraseBlock(FLASH_PROTOCOL* self, size_t block)
    {
        return Change(self, block * self->BlockSize, self->BlockSize,
                      [](uint8_t& byte, size_t) { byte = 0xFF; });
    }
};
