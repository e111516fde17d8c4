// Checking, loading and relocating PE32, PE32+ and TE images. Nothing is read outside the file, and
// nothing is written outside the memory given.
//
//     const PE_IMAGE_LOAD_CONTEXT image = TRY(GetImageInfo(file));
//     TRY(LoadImage(image, memory));
//     TRY(RelocateImage(image, memory));
//     auto entry = AddressOf(memory.data()) + image.EntryPoint;
#pragma once

#include "base/byte_reader.h"
#include "uefi/pe_image.h"

// What an image's headers say. A TE image is loaded from its TE header on, so offsets into the
// loaded image are its RVAs less TeAdjustment.
struct PE_IMAGE_LOAD_CONTEXT {
    Bytes File;
    std::span<const IMAGE_SECTION_HEADER> Sections; // in File

    uint64_t LinkedAddress; // where the image runs without relocation
    uint64_t ImageSize;
    uint32_t EntryPoint; // an offset into the loaded image
    uint32_t SizeOfHeaders;
    uint32_t SectionAlignment; // a power of two; 1 for TE
    uint32_t TeAdjustment;     // 0 for PE
    uint16_t Machine;
    uint16_t ImageType; // the subsystem
    bool RelocationsStripped;

    IMAGE_DATA_DIRECTORY Relocations;
    IMAGE_DATA_DIRECTORY Resources;

    // The header field that relocation keeps up to date.
    uint32_t ImageBaseOffset;
    uint32_t ImageBaseSize;
};

// EFI_UNSUPPORTED for whatever is not a well-formed image. The caller checks Machine and ImageType.
Result<PE_IMAGE_LOAD_CONTEXT> GetImageInfo(Bytes file);

// Whether the file is laid out as the loaded image is, so that it can be its own `memory`.
bool CanRunInPlace(const PE_IMAGE_LOAD_CONTEXT& image);

// Puts the headers and sections in `memory`: ImageSize bytes, aligned to SectionAlignment.
EFI_STATUS LoadImage(const PE_IMAGE_LOAD_CONTEXT& image, MutableBytes memory);

// Makes the loaded image fit to run where it lies. It no longer needs the file.
EFI_STATUS RelocateImage(const PE_IMAGE_LOAD_CONTEXT& image, MutableBytes memory);

// Makes a PE32+ image that has been running fit to run at another address. A pointer that it has
// since aimed outside itself is its own to convert.
EFI_STATUS ReaddressRunningImage(MutableBytes memory, uint64_t newAddress);

// The data of the loaded image's resource named "HII".
std::optional<Bytes> FindHiiResource(const PE_IMAGE_LOAD_CONTEXT& image, Bytes memory);

// A reader at the PE or TE header, which a DOS header may precede. Empty when the DOS header points
// past the end.
ByteReader SkipDosStub(Bytes file);

// These two read only the first header, so they serve for a file and for a loaded image alike.
uint16_t GetImageMachine(Bytes image); // 0 for what is no image
bool RelocationsAreStripped(Bytes image);
