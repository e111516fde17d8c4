#include "standin/runtime/cfi_flash.h"

#include <algorithm>

#include "base/dxe/tables.h"
#include "standin/reset/rom_layout.h"
#include "standin/runtime/virtual_map.h"

namespace standin::runtime {
namespace {

constexpr size_t kChipSize = kVariableFlashSize;
constexpr size_t kBlockSize = 4 * kKiB;
constexpr size_t kWriteBufferSize = 256;
constexpr size_t kQueryTextOffset = 0x10;
constexpr size_t kQuerySizeOffset = 0x27; // the chip's size, as a power of two
// QEMU maps this much of flash below 4 GiB, the ROM's and the variables' together.
constexpr size_t kFlashWindow = 8 * kMiB;

enum COMMAND : uint8_t {
    kEraseBlock = 0x20,
    kClearStatus = 0x50,
    kQuery = 0x98,
    kConfirm = 0xD0,
    kWriteToBuffer = 0xE8,
    kReadArray = 0xFF,
};

constexpr uint8_t kStatusReady = 0x80;
constexpr uint8_t kStatusErrors = 0x3A; // erasing, programming, voltage, locked block

constinit volatile uint8_t* gChip = nullptr;

// Each change between commands and contents makes QEMU rebuild its memory map. The variables are
// read only at the start, so the chip is left taking commands until somebody does read.
constinit bool gShowsContents = true;

void Issue(size_t offset, COMMAND command)
{
    gChip[offset] = command;
    gShowsContents = command == kReadArray;
}

// QEMU has finished by the time the confirming write returns.
EFI_STATUS Confirm(size_t offset)
{
    Issue(offset, kConfirm);
    if ((gChip[offset] & (kStatusReady | kStatusErrors)) == kStatusReady)
        return EFI_SUCCESS;
    Issue(offset, kClearStatus);
    return EFI_DEVICE_ERROR;
}

EFI_STATUS Read(FLASH_PROTOCOL*, size_t offset, size_t size, void* buffer)
{
    if (!gShowsContents)
        Issue(0, kReadArray);
    MoveBytes(buffer, const_cast<const uint8_t*>(gChip) + offset, size);
    return EFI_SUCCESS;
}

// A buffered write costs the host one write to its file, where single bytes cost one each.
EFI_STATUS Write(FLASH_PROTOCOL*, size_t offset, size_t size, const void* buffer)
{
    for (Bytes rest = BytesAt(buffer, size); !rest.empty();) {
        const size_t count = std::min(rest.size(), kWriteBufferSize - offset % kWriteBufferSize);
        Issue(offset, kWriteToBuffer);
        gChip[offset] = count - 1;
        for (size_t i = 0; i < count; i++)
            gChip[offset + i] = rest[i];
        TRY(Confirm(offset));
        offset += count;
        rest = rest.subspan(count);
    }
    return EFI_SUCCESS;
}

EFI_STATUS Erase(FLASH_PROTOCOL*, size_t block)
{
    Issue(block * kBlockSize, kEraseBlock);
    return Confirm(block * kBlockSize);
}

// The size that the chip at gChip answers, or 0 when nothing answers there.
size_t QueriedSize()
{
    Issue(0, kQuery);
    const volatile uint8_t* text = gChip + kQueryTextOffset;
    const bool answers = text[0] == 'Q' && text[1] == 'R' && text[2] == 'Y';
    const uint8_t sizeShift = gChip[kQuerySizeOffset];
    Issue(0, kReadArray);
    return answers && sizeShift < 8 * sizeof(size_t) ? size_t{1} << sizeShift : 0;
}

// QEMU puts the second flash right below the ROM, so it starts where a chip of the size that it
// answers would.
size_t ChipSizeBelow(uint64_t end)
{
    for (size_t size = kBlockSize; size + RomTrailer().RomSize <= kFlashWindow; size *= 2) {
        gChip = PointerTo<uint8_t>(end - size);
        if (QueriedSize() == size)
            return size;
    }
    gChip = nullptr;
    return 0;
}

EFI_STATUS KeepMappedAtRuntime(uint64_t base)
{
    constexpr uint64_t kAttributes = EFI_MEMORY_UC | EFI_MEMORY_RUNTIME;
    const EFI_DXE_SERVICES* services = TRY(Require(DxeServices(), EFI_NOT_FOUND));
    TRY(services->AddMemorySpace(EfiGcdMemoryTypeMemoryMappedIo, base, kChipSize, kAttributes));
    return services->SetMemorySpaceAttributes(base, kChipSize, kAttributes);
}

constinit FLASH_PROTOCOL gFlash = {
    .Size = kChipSize, .BlockSize = kBlockSize, .Read = Read, .Write = Write, .Erase = Erase};

} // namespace

CFI_PROBE ProbeCfiFlash()
{
    const size_t size = ChipSizeBelow(RomBase());
    if (size == kChipSize && !IsError(KeepMappedAtRuntime(RomBase() - kChipSize)))
        return {.Flash = &gFlash, .FoundSize = size};
    gChip = nullptr;
    return {.Flash = nullptr, .FoundSize = size};
}

void ConvertCfiFlashAddress()
{
    ConvertToVirtual(gChip);
}

} // namespace standin::runtime
