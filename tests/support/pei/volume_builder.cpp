/*
 * Builds firmware volumes from the inside out: sections are joined into files and files into a
 * volume, each step putting a header before the bytes it is given. Sizes and checksums are worked
 * out from those bytes, so the inner parts must be final before they are wrapped.
 */
#include "tests/support/pei/volume_builder.h"

#include <numeric>

namespace {

uint8_t ChecksumOf(const Blob& bytes)
{
    // The bytes and their checksum add up to 0 modulo 256: 0x10 and 0x20 give 0xD0.
    return static_cast<uint8_t>(-std::accumulate(bytes.begin(), bytes.end(), 0));
}

} // namespace

Blob Join(const std::vector<Blob>& parts, size_t alignment, uint8_t filler)
{
    Blob whole;
    for (const Blob& part : parts) {
        // Padding goes before a part and never after the last: parts of 5 and 3 bytes aligned to 4
        // make 11 bytes.
        whole.resize(AlignUp(whole.size(), alignment), filler);
        whole.insert(whole.end(), part.begin(), part.end());
    }
    return whole;
}

Blob Section(EFI_SECTION_TYPE type, const Blob& data)
{
    const uint32_t size = sizeof(EFI_COMMON_SECTION_HEADER) + data.size();
    return Join({BlobOf(EFI_COMMON_SECTION_HEADER{size, type}), data});
}

Blob GuidedSection(const EFI_GUID& definition, uint16_t attributes, const Blob& data)
{
    // The offset counts from the start of the common header: 4 + 20 = 24.
    const EFI_GUID_DEFINED_SECTION header = {
        definition, sizeof(EFI_COMMON_SECTION_HEADER) + sizeof(header), attributes};
    return Section(EFI_SECTION_GUID_DEFINED, Join({BlobOf(header), data}));
}

Blob FfsFile(const EFI_GUID& name, EFI_FV_FILETYPE type, const std::vector<Blob>& sections,
             uint8_t attributes)
{
    const Blob data = Join(sections, kSectionAlignment);
    EFI_FFS_FILE_HEADER header = {.Name = name, .Type = type, .Attributes = attributes};
    Blob extendedSize;
    // A large file leaves the 24-bit Size at 0 and puts a 64-bit size right after the header.
    if ((attributes & FFS_ATTRIB_LARGE_FILE) != 0)
        extendedSize = BlobOf(sizeof(header) + sizeof(uint64_t) + data.size());
    else
        header.Size = sizeof(header) + data.size();
    // This must come before the two fields below are set, as the header's checksum counts File and
    // State as zero.
    header.IntegrityCheck.Header = ChecksumOf(Join({BlobOf(header), extendedSize}));
    header.IntegrityCheck.File =
        (attributes & FFS_ATTRIB_CHECKSUM) != 0 ? ChecksumOf(data) : FFS_FIXED_CHECKSUM;
    // The bits are inverted because erased flash reads as ones, which Volume declares by its erase
    // polarity. The three together give 0xF8.
    header.State =
        0xFF ^ (EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID | EFI_FILE_DATA_VALID);
    return Join({BlobOf(header), extendedSize, data});
}

Blob Volume(const std::vector<Blob>& files, const EFI_GUID& format, unsigned alignmentExponent)
{
    const Blob body = Join(files, kFileAlignment, 0xFF);
    // The exponent is a power of two: 4 declares an alignment of 16 bytes.
    const EFI_FIRMWARE_VOLUME_HEADER header = {
        .FileSystemGuid = format,
        .FvLength = sizeof(header) + body.size(),
        .Signature = EFI_FVH_SIGNATURE,
        .Attributes = EFI_FVB2_ERASE_POLARITY | alignmentExponent << 16,
        .HeaderLength = sizeof(header),
    };
    return Join({BlobOf(header), body});
}

Blob TerseFormOf(const TINY_IMAGE& image)
{
    // Everything before the section header is dropped, 248 bytes. Addresses still count from the
    // start of the full image, so a reader must subtract StrippedSize and add the size of this
    // header.
    const EFI_TE_IMAGE_HEADER header = {
        .Signature = kTeSignature,
        .Machine = image.Pe.Machine,
        .NumberOfSections = 1,
        .StrippedSize = offsetof(TINY_IMAGE, Section),
        .AddressOfEntryPoint = image.Optional.AddressOfEntryPoint,
        .BaseOfCode = TINY_IMAGE::kSectionStart,
        .Relocations = image.Directories[IMAGE_DIRECTORY_ENTRY_BASERELOC],
    };
    return Join({BlobOf(header), BlobOf(BytesOf(image).subspan(header.StrippedSize))});
}
