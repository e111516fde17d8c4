// The checks of an image's headers.
#include <algorithm>
#include <bit>

#include "base/pe_loader.h"

namespace {

constexpr uint16_t kKnownMachines[] = {IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_AMD64,
                                       IMAGE_FILE_MACHINE_EBC, IMAGE_FILE_MACHINE_ARM64};
constexpr size_t kMaxDirectories = 16;

EFI_STATUS WellFormed(bool condition)
{
    return Require(condition, EFI_UNSUPPORTED);
}

template <typename T>
Result<T> ReadHeader(ByteReader& reader)
{
    return Require(reader.Read<T>(), EFI_UNSUPPORTED);
}

template <typename T>
Result<std::span<const T>> ReadTable(ByteReader& reader, size_t count)
{
    const Bytes table = TRY(Require(reader.ReadBytes(count * sizeof(T)), EFI_UNSUPPORTED));
    return ElementsOf<T>(table);
}

std::optional<EFI_TE_IMAGE_HEADER> TeHeaderOf(Bytes image)
{
    const auto header = SkipDosStub(image).Peek<EFI_TE_IMAGE_HEADER>();
    return header && header->Signature == kTeSignature ? header : std::nullopt;
}

std::optional<IMAGE_PE_HEADER> PeHeaderOf(Bytes image)
{
    const auto header = SkipDosStub(image).Peek<IMAGE_PE_HEADER>();
    return header && header->Signature == kPeSignature ? header : std::nullopt;
}

EFI_STATUS ReadTeHeaders(ByteReader& reader, PE_IMAGE_LOAD_CONTEXT& image)
{
    image.ImageBaseOffset = reader.Offset() + offsetof(EFI_TE_IMAGE_HEADER, ImageBase);
    const auto header = TRY(ReadHeader<EFI_TE_IMAGE_HEADER>(reader));
    TRY(WellFormed(header.StrippedSize > sizeof(header) &&
                   header.StrippedSize < header.BaseOfCode));
    for (const IMAGE_DATA_DIRECTORY directory : {header.Relocations, header.Debug})
        TRY(WellFormed(directory.Size == 0 || directory.VirtualAddress != 0));

    image.Sections = TRY(ReadTable<IMAGE_SECTION_HEADER>(reader, header.NumberOfSections));
    image.TeAdjustment = header.StrippedSize - sizeof(header);
    image.LinkedAddress = header.ImageBase + image.TeAdjustment;
    image.ImageBaseSize = sizeof(header.ImageBase);
    image.EntryPoint = header.AddressOfEntryPoint - image.TeAdjustment;
    image.SizeOfHeaders = header.BaseOfCode - image.TeAdjustment;
    image.SectionAlignment = 1;
    image.ImageType = header.Subsystem;
    image.Relocations = header.Relocations;

    uint64_t end = header.BaseOfCode;
    for (const IMAGE_SECTION_HEADER& section : image.Sections) {
        const uint32_t size =
            section.VirtualSize != 0 ? section.VirtualSize : section.SizeOfRawData;
        end = std::max(end, uint64_t{section.VirtualAddress} + size);
    }
    image.ImageSize = end - image.TeAdjustment;
    return EFI_SUCCESS;
}

template <typename OPTIONAL_HEADER>
EFI_STATUS ReadOptionalHeader(ByteReader& reader, PE_IMAGE_LOAD_CONTEXT& image)
{
    image.ImageBaseOffset = reader.Offset() + offsetof(OPTIONAL_HEADER, ImageBase);
    const auto header = TRY(ReadHeader<OPTIONAL_HEADER>(reader));
    TRY(WellFormed(header.NumberOfRvaAndSizes <= kMaxDirectories));
    const auto directories =
        TRY(ReadTable<IMAGE_DATA_DIRECTORY>(reader, header.NumberOfRvaAndSizes));
    auto directory = [&](size_t index) {
        return index < directories.size() ? directories[index] : IMAGE_DATA_DIRECTORY{};
    };

    // The signatures are not loaded, so this one address is an offset into the file.
    const IMAGE_DATA_DIRECTORY signatures = directory(IMAGE_DIRECTORY_ENTRY_SECURITY);
    TRY(WellFormed(signatures.Size == 0 ||
                   FitsWithin(signatures.VirtualAddress, signatures.Size, image.File.size())));

    image.LinkedAddress = header.ImageBase;
    image.ImageBaseSize = sizeof(header.ImageBase);
    image.ImageSize = header.SizeOfImage;
    image.EntryPoint = header.AddressOfEntryPoint;
    image.SizeOfHeaders = header.SizeOfHeaders;
    image.SectionAlignment = header.SectionAlignment;
    image.ImageType = header.Subsystem;
    image.Relocations = directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
    image.Resources = directory(IMAGE_DIRECTORY_ENTRY_RESOURCE);
    return WellFormed(std::has_single_bit(image.SectionAlignment));
}

EFI_STATUS ReadPeHeaders(ByteReader& reader, PE_IMAGE_LOAD_CONTEXT& image)
{
    const auto header = TRY(ReadHeader<IMAGE_PE_HEADER>(reader));
    const size_t optionalHeaderEnd = reader.Offset() + header.SizeOfOptionalHeader;
    const std::optional<uint16_t> magic = reader.Peek<uint16_t>();
    if (magic == kPe32PlusMagic)
        TRY(ReadOptionalHeader<IMAGE_OPTIONAL_HEADER64>(reader, image));
    else if (magic == kPe32Magic)
        TRY(ReadOptionalHeader<IMAGE_OPTIONAL_HEADER32>(reader, image));
    else
        return EFI_UNSUPPORTED;
    TRY(WellFormed(reader.Offset() == optionalHeaderEnd));
    image.Sections = TRY(ReadTable<IMAGE_SECTION_HEADER>(reader, header.NumberOfSections));
    return EFI_SUCCESS;
}

bool RawDataIsInFile(const PE_IMAGE_LOAD_CONTEXT& image, const IMAGE_SECTION_HEADER& section)
{
    const uint64_t headersEnd = uint64_t{image.SizeOfHeaders} + image.TeAdjustment;
    return section.VirtualAddress >= headersEnd && section.PointerToRawData >= headersEnd &&
           FitsWithin(section.PointerToRawData - image.TeAdjustment, section.SizeOfRawData,
                      image.File.size());
}

} // namespace

ByteReader SkipDosStub(Bytes file)
{
    ByteReader reader(file);
    const auto dos = reader.Peek<IMAGE_DOS_HEADER>();
    if (dos && dos->Magic == kDosSignature && !reader.Skip(dos->PeHeaderOffset))
        return ByteReader({});
    return reader;
}

Result<PE_IMAGE_LOAD_CONTEXT> GetImageInfo(Bytes file)
{
    PE_IMAGE_LOAD_CONTEXT image = {};
    image.File = file;
    image.Machine = GetImageMachine(file);
    image.RelocationsStripped = RelocationsAreStripped(file);
    TRY(WellFormed(std::ranges::count(kKnownMachines, image.Machine) != 0));

    ByteReader reader = SkipDosStub(file);
    TRY(TeHeaderOf(file) ? ReadTeHeaders(reader, image) : ReadPeHeaders(reader, image));
    TRY(WellFormed(reader.Offset() <= image.SizeOfHeaders && image.SizeOfHeaders <= file.size() &&
                   image.SizeOfHeaders < image.ImageSize));
    for (const IMAGE_SECTION_HEADER& section : image.Sections)
        TRY(WellFormed(section.SizeOfRawData == 0 || RawDataIsInFile(image, section)));
    return image;
}

uint16_t GetImageMachine(Bytes image)
{
    if (const auto te = TeHeaderOf(image))
        return te->Machine;
    const auto pe = PeHeaderOf(image);
    return pe ? pe->Machine : 0;
}

bool RelocationsAreStripped(Bytes image)
{
    if (const auto te = TeHeaderOf(image))
        return te->Relocations.VirtualAddress == 0 && te->Relocations.Size == 0;
    const auto pe = PeHeaderOf(image);
    return pe && (pe->Characteristics & IMAGE_FILE_RELOCS_STRIPPED) != 0;
}
