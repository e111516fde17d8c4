// Small volumes, files, sections and images for tests.
#pragma once

#include <vector>

#include "base/firmware_volume.h"
#include "uefi/pe_image.h"

using Blob = std::vector<uint8_t>;

// Copies the object's bytes as they lie in memory, so a header must have the exact layout of the
// format.
Blob BlobOf(const auto& object)
{
    const Bytes bytes = BytesOf(object);
    return {bytes.begin(), bytes.end()};
}

Blob Join(const std::vector<Blob>& parts, size_t alignment = 1, uint8_t filler = 0);

// Different numbers give different names, as the rest of the GUID is constant.
constexpr EFI_GUID NameOf(uint32_t number)
{
    return {number, 0x7E57};
}

Blob Section(EFI_SECTION_TYPE type, const Blob& data);
Blob GuidedSection(const EFI_GUID& definition, uint16_t attributes, const Blob& data);
Blob FfsFile(const EFI_GUID& name, EFI_FV_FILETYPE type, const std::vector<Blob>& sections,
             uint8_t attributes = 0);
Blob Volume(const std::vector<Blob>& files, const EFI_GUID& format = gFirmwareFileSystem2Guid,
            unsigned alignmentExponent = 0);

// A PE32+ image linked at 0 whose one section begins with a pointer to itself.
struct [[gnu::packed]] TINY_IMAGE {
    // The headers and padding add up to this: 64 + 24 + 112 + 48 + 40 + 64 = 352. The section has
    // the same offset in the file as in memory, so the object can serve as a loaded image without
    // copying.
    static constexpr uint32_t kSectionStart = 0x160;

    IMAGE_DOS_HEADER Dos = {.Magic = kDosSignature, .PeHeaderOffset = sizeof(Dos)};
    IMAGE_PE_HEADER Pe = {
        .Signature = kPeSignature,
        .Machine = IMAGE_FILE_MACHINE_AMD64,
        .NumberOfSections = 1,
        .SizeOfOptionalHeader = sizeof(Optional) + sizeof(Directories),
    };
    IMAGE_OPTIONAL_HEADER64 Optional = {
        .Magic = kPe32PlusMagic,
        .AddressOfEntryPoint = kSectionStart,
        .SectionAlignment = 4,
        .SizeOfImage = kSectionStart + kSectionSize,
        .SizeOfHeaders = kSectionStart,
        .NumberOfRvaAndSizes = 6,
    };
    // Base relocations are entry 5, so six entries are the fewest that reach them. They start
    // right after the 8 bytes of Pointer.
    IMAGE_DATA_DIRECTORY Directories[6] = {{}, {}, {},
                                           {}, {}, {kSectionStart + sizeof(Pointer), kBlockSize}};
    IMAGE_SECTION_HEADER Section = {
        .VirtualSize = kSectionSize,
        .VirtualAddress = kSectionStart,
        .SizeOfRawData = kSectionSize,
        .PointerToRawData = kSectionStart,
    };
    uint8_t Padding[64] = {};

    // Relocated to a base B, this must read B + 0x160, which shows whether the fixup was applied.
    uint64_t Pointer = kSectionStart;
    IMAGE_BASE_RELOCATION Block = {.SizeOfBlock = kBlockSize};
    // The first entry is 0xA160, a 64-bit fixup at offset 0x160 of page 0. The second is zero,
    // which does nothing and fills the block to a multiple of four bytes.
    uint16_t Fixups[2] = {IMAGE_REL_BASED_DIR64 << 12 | kSectionStart};

    // 8 + 4 = 12 bytes, which makes the section 8 + 12 = 20.
    static constexpr uint32_t kBlockSize = sizeof(Block) + sizeof(Fixups);
    static constexpr uint32_t kSectionSize = sizeof(Pointer) + kBlockSize;
};
// If a header changes its size, Padding must change with it.
static_assert(offsetof(TINY_IMAGE, Pointer) == TINY_IMAGE::kSectionStart);

Blob TerseFormOf(const TINY_IMAGE& image);
