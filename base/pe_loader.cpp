#include "base/pe_loader.h"

#include <algorithm>

namespace {

// The `size` bytes at an RVA of the loaded image, or at a raw-data pointer of the file.
template <typename BYTE>
std::optional<std::span<BYTE>> ImageBytesAt(const PE_IMAGE_LOAD_CONTEXT& image,
                                            std::span<BYTE> bytes, uint64_t address, uint64_t size)
{
    return address < image.TeAdjustment ? std::nullopt
                                        : Slice(bytes, address - image.TeAdjustment, size);
}

EFI_STATUS CheckDestination(const PE_IMAGE_LOAD_CONTEXT& image, Bytes memory)
{
    const uint64_t address = AddressOf(memory.data());
    if (memory.size() < image.ImageSize)
        return EFI_BUFFER_TOO_SMALL;
    if (image.RelocationsStripped && image.ImageType == IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER)
        return EFI_LOAD_ERROR;
    if (image.RelocationsStripped && address != image.LinkedAddress)
        return EFI_INVALID_PARAMETER;
    if (address == 0 || !IsAligned(address, image.SectionAlignment))
        return EFI_INVALID_PARAMETER;
    if (memory.data() == image.File.data() && !CanRunInPlace(image))
        return EFI_LOAD_ERROR;
    return EFI_SUCCESS;
}

// An image that runs in place may lie in flash, which must not be written without need.
void CopyUnlessInPlace(MutableBytes destination, Bytes source)
{
    if (destination.data() != source.data())
        CopyBytes(destination, source);
}

EFI_STATUS LoadSection(const PE_IMAGE_LOAD_CONTEXT& image, IMAGE_SECTION_HEADER section,
                       MutableBytes memory)
{
    const uint32_t size = section.VirtualSize != 0 ? section.VirtualSize : section.SizeOfRawData;
    if (size == 0)
        return EFI_SUCCESS;
    const MutableBytes target =
        TRY(Require(ImageBytesAt(image, memory, section.VirtualAddress, size), EFI_LOAD_ERROR));
    const size_t rawSize = std::min<size_t>(size, section.SizeOfRawData);
    if (rawSize != 0) {
        const Bytes raw = TRY(Require(
            ImageBytesAt(image, image.File, section.PointerToRawData, rawSize), EFI_LOAD_ERROR));
        CopyUnlessInPlace(target, raw);
    }
    ClearBytes(target.data() + rawSize, size - rawSize);
    return EFI_SUCCESS;
}

template <typename T>
EFI_STATUS AddAt(MutableBytes memory, uint64_t offset, uint64_t addend)
{
    const T value = TRY(Require(ReadAt<T>(memory, offset), EFI_LOAD_ERROR));
    WriteAt(memory, offset, static_cast<T>(value + addend));
    return EFI_SUCCESS;
}

EFI_STATUS ApplyFixup(MutableBytes memory, uint64_t offset, unsigned type, uint64_t adjustment)
{
    switch (type) {
    case IMAGE_REL_BASED_ABSOLUTE:
        return EFI_SUCCESS;
    case IMAGE_REL_BASED_HIGH:
        return AddAt<uint16_t>(memory, offset, adjustment >> 16);
    case IMAGE_REL_BASED_LOW:
        return AddAt<uint16_t>(memory, offset, adjustment);
    case IMAGE_REL_BASED_HIGHLOW:
        return AddAt<uint32_t>(memory, offset, adjustment);
    case IMAGE_REL_BASED_DIR64:
        return AddAt<uint64_t>(memory, offset, adjustment);
    default:
        return EFI_UNSUPPORTED;
    }
}

// Calls `apply(offset, type)` for each fix-up of the loaded image.
template <typename APPLY>
EFI_STATUS ForEachFixup(const PE_IMAGE_LOAD_CONTEXT& image, Bytes directory, APPLY apply)
{
    constexpr unsigned kOffsetBits = 12;
    for (ByteReader blocks(directory); !blocks.AtEnd();) {
        const auto block = TRY(Require(blocks.Read<IMAGE_BASE_RELOCATION>(), EFI_LOAD_ERROR));
        ByteReader entries(
            TRY(Require(blocks.ReadBytes(block.SizeOfBlock - sizeof(block)), EFI_LOAD_ERROR)));
        const uint64_t page = uint64_t{block.VirtualAddress} - image.TeAdjustment;
        while (const std::optional<uint16_t> entry = entries.Read<uint16_t>())
            TRY(apply(page + BitField(*entry, 0, kOffsetBits), *entry >> kOffsetBits));
    }
    return EFI_SUCCESS;
}

// The entries with a name come first in a resource directory, then those with a number.
std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY> ResourceEntryAt(Bytes resources, uint32_t directory,
                                                              size_t index)
{
    using ENTRY = IMAGE_RESOURCE_DIRECTORY_ENTRY;
    return ReadAt<ENTRY>(resources,
                         directory + sizeof(IMAGE_RESOURCE_DIRECTORY) + index * sizeof(ENTRY));
}

std::optional<IMAGE_RESOURCE_DIRECTORY_ENTRY> FindHiiEntry(Bytes resources)
{
    static constexpr char16_t kCountedName[] = {3, u'H', u'I', u'I'};
    const auto root = ReadAt<IMAGE_RESOURCE_DIRECTORY>(resources);
    for (size_t i = 0; root && i < root->NumberOfNamedEntries; i++) {
        const auto entry = ResourceEntryAt(resources, 0, i);
        if (!entry)
            break;
        const auto name = Slice(resources, entry->NameOffset, sizeof(kCountedName));
        if (entry->NameIsString && name && BytesEqual(*name, BytesOf(kCountedName)))
            return entry;
    }
    return std::nullopt;
}

} // namespace

bool CanRunInPlace(const PE_IMAGE_LOAD_CONTEXT& image)
{
    return image.ImageSize <= image.File.size() &&
           std::ranges::all_of(image.Sections, [](const IMAGE_SECTION_HEADER& section) {
               return section.SizeOfRawData == 0 ||
                      section.PointerToRawData == section.VirtualAddress;
           });
}

EFI_STATUS LoadImage(const PE_IMAGE_LOAD_CONTEXT& image, MutableBytes memory)
{
    TRY(CheckDestination(image, memory));
    if (image.EntryPoint < image.SizeOfHeaders || image.EntryPoint >= image.ImageSize)
        return EFI_LOAD_ERROR;
    memory = memory.first(image.ImageSize);
    CopyUnlessInPlace(memory, image.File.first(image.SizeOfHeaders));
    for (const IMAGE_SECTION_HEADER& section : image.Sections)
        TRY(LoadSection(image, section, memory));
    return EFI_SUCCESS;
}

EFI_STATUS RelocateImage(const PE_IMAGE_LOAD_CONTEXT& image, MutableBytes memory)
{
    if (image.RelocationsStripped)
        return EFI_SUCCESS;
    memory = TRY(Require(Slice(memory, 0, image.ImageSize), EFI_BUFFER_TOO_SMALL));
    Bytes directory;
    if (image.Relocations.Size != 0)
        directory = TRY(Require(
            ImageBytesAt(image, memory, image.Relocations.VirtualAddress, image.Relocations.Size),
            EFI_LOAD_ERROR));

    const uint64_t adjustment = AddressOf(memory.data()) - image.LinkedAddress;
    if (adjustment == 0)
        return EFI_SUCCESS;
    TRY(ForEachFixup(image, directory, [&](uint64_t offset, unsigned type) {
        return ApplyFixup(memory, offset, type, adjustment);
    }));

    // Last, so that an image that failed half way in place never passes for a relocated one.
    const uint64_t imageBase = AddressOf(memory.data()) - image.TeAdjustment;
    CopyBytes(memory.subspan(image.ImageBaseOffset, image.ImageBaseSize), BytesOf(imageBase));
    return EFI_SUCCESS;
}

EFI_STATUS ReaddressRunningImage(MutableBytes memory, uint64_t newAddress)
{
    const PE_IMAGE_LOAD_CONTEXT image = TRY(GetImageInfo(memory));
    const Bytes directory = TRY(Require(
        ImageBytesAt(image, memory, image.Relocations.VirtualAddress, image.Relocations.Size),
        EFI_LOAD_ERROR));
    return ForEachFixup(image, directory, [&](uint64_t offset, unsigned type) {
        const uint64_t target =
            ReadAt<uint64_t>(memory, offset).value_or(0) - AddressOf(memory.data());
        if (type == IMAGE_REL_BASED_DIR64 && target <= memory.size())
            WriteAt(memory, offset, newAddress + target);
        return EFI_SUCCESS;
    });
}

std::optional<Bytes> FindHiiResource(const PE_IMAGE_LOAD_CONTEXT& image, Bytes memory)
{
    constexpr int kLevelsBelowType = 2; // the resource's name, then its language
    const Bytes resources =
        Slice(memory, image.Resources.VirtualAddress, image.Resources.Size).value_or(Bytes());
    auto entry = FindHiiEntry(resources);
    for (int level = 0; level < kLevelsBelowType && entry && entry->DataIsDirectory; level++)
        entry = ResourceEntryAt(resources, entry->OffsetToData, 0);
    if (!entry || entry->DataIsDirectory)
        return std::nullopt;
    const auto data = ReadAt<IMAGE_DATA_DIRECTORY>(resources, entry->OffsetToData);
    return data ? Slice(memory, data->VirtualAddress, data->Size) : std::nullopt;
}
