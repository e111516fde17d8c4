#include "base/firmware_volume.h"

#include <algorithm>
#include <bit>

#include "base/checksum.h"

namespace {

constexpr uint64_t kSmallestVolumeAlignment = 8;

template <std::unsigned_integral T>
constexpr unsigned FieldOf(T value, T mask)
{
    return (value & mask) >> std::countr_zero(mask);
}

size_t HeaderSizeOf(const EFI_FFS_FILE_HEADER& file)
{
    return sizeof(file) + ((file.Attributes & FFS_ATTRIB_LARGE_FILE) != 0 ? sizeof(uint64_t) : 0);
}

bool IsUsable(uint8_t state)
{
    return state == EFI_FILE_DATA_VALID || state == EFI_FILE_MARKED_FOR_UPDATE;
}

// The state and the data's checksum change after the header is written, so they do not count.
bool HeaderChecksumHolds(const EFI_FFS_FILE_HEADER& file)
{
    const uint8_t sum = SumBytes8(BytesAt(&file, HeaderSizeOf(file)));
    return sum == static_cast<uint8_t>(file.State + file.IntegrityCheck.File);
}

bool DataChecksumHolds(const FFS_FILE& file)
{
    const uint8_t stored = file.Header->IntegrityCheck.File;
    if ((file.Header->Attributes & FFS_ATTRIB_CHECKSUM) == 0)
        return stored == FFS_FIXED_CHECKSUM;
    return static_cast<uint8_t>(stored + SumBytes8(file.Data)) == 0;
}

} // namespace

FirmwareVolume FirmwareVolume::At(const void* header)
{
    return FirmwareVolume(header);
}

std::optional<FirmwareVolume> FirmwareVolume::In(Bytes container)
{
    const auto header = ReadAt<EFI_FIRMWARE_VOLUME_HEADER>(container);
    if (!header || header->FvLength < sizeof(*header) || header->FvLength > container.size())
        return std::nullopt;
    return At(container.data());
}

bool FirmwareVolume::IsFfs3() const
{
    return EFI_GUID{header_->FileSystemGuid} == gFirmwareFileSystem3Guid;
}

uint8_t FirmwareVolume::EraseByte() const
{
    return (header_->Attributes & EFI_FVB2_ERASE_POLARITY) != 0 ? 0xFF : 0x00;
}

uint64_t FirmwareVolume::Alignment() const
{
    if ((header_->Attributes & EFI_FVB2_WEAK_ALIGNMENT) != 0)
        return 1;
    const unsigned exponent = FieldOf(header_->Attributes, EFI_FVB2_ALIGNMENT);
    return std::max(uint64_t{1} << exponent, kSmallestVolumeAlignment);
}

std::optional<Bytes> FirmwareVolume::ExtendedHeader() const
{
    const auto header = ReadAt<EFI_FIRMWARE_VOLUME_EXT_HEADER>(Span(), header_->ExtHeaderOffset);
    if (header_->ExtHeaderOffset == 0 || !header || header->ExtHeaderSize < sizeof(*header))
        return std::nullopt;
    return Slice(Span(), header_->ExtHeaderOffset, header->ExtHeaderSize);
}

EFI_GUID FirmwareVolume::Name() const
{
    return ReadAt<EFI_GUID>(ExtendedHeader().value_or(Bytes())).value_or(EFI_GUID{});
}

std::optional<uint32_t> FirmwareVolume::UsedSize() const
{
    ByteReader entries(
        TailOf(ExtendedHeader().value_or(Bytes()), sizeof(EFI_FIRMWARE_VOLUME_EXT_HEADER)));
    while (const auto header = entries.Peek<EFI_FIRMWARE_VOLUME_EXT_ENTRY>()) {
        const std::optional<Bytes> entry = entries.ReadBytes(header->ExtEntrySize);
        if (!entry || entry->empty())
            break;
        if (header->ExtEntryType != EFI_FV_EXT_TYPE_USED_SIZE_TYPE)
            continue;
        const std::optional<uint32_t> size = ReadAt<uint32_t>(*entry, sizeof(*header));
        return size >= sizeof(*header_) && size <= Span().size() ? size : std::nullopt;
    }
    return std::nullopt;
}

std::optional<uint64_t> FirmwareVolume::FirstFileOffset() const
{
    if (header_->ExtHeaderOffset == 0)
        return AlignUp<uint64_t>(header_->HeaderLength, kFileAlignment);
    const std::optional<Bytes> extended = ExtendedHeader();
    if (!extended)
        return std::nullopt;
    return AlignUp(header_->ExtHeaderOffset + extended->size(), kFileAlignment);
}

uint8_t FirmwareVolume::StateOf(const EFI_FFS_FILE_HEADER& file) const
{
    return std::bit_floor(static_cast<uint8_t>(file.State ^ EraseByte()));
}

// The file at `offset` in whatever state, when its size is one that the volume can hold.
std::optional<FFS_FILE> FirmwareVolume::ExtentAt(uint64_t offset) const
{
    const Bytes rest = TailOf(Span(), offset);
    const auto header = ReadAt<EFI_FFS_FILE_HEADER>(rest);
    if (!header)
        return std::nullopt;
    const size_t headerSize = HeaderSizeOf(*header);
    const uint64_t size = headerSize == sizeof(*header)
                              ? header->Size
                              : ReadAt<uint64_t>(rest, sizeof(*header)).value_or(0);
    if (size < headerSize || size > rest.size())
        return std::nullopt;
    return FFS_FILE{ElementsOf<EFI_FFS_FILE_HEADER>(rest).data(),
                    rest.first(size).subspan(headerSize)};
}

std::optional<uint64_t> FirmwareVolume::OffsetAfter(uint64_t fileOffset) const
{
    const auto header = ReadAt<EFI_FFS_FILE_HEADER>(Span(), fileOffset);
    if (!header)
        return std::nullopt;

    // The size in an unfinished header means nothing, and no data was written after it.
    const uint8_t state = StateOf(*header);
    if (state == EFI_FILE_HEADER_CONSTRUCTION || state == EFI_FILE_HEADER_INVALID)
        return fileOffset + HeaderSizeOf(*header);

    const std::optional<FFS_FILE> file = ExtentAt(fileOffset);
    if (!file || !(IsUsable(state) || state == EFI_FILE_DELETED))
        return std::nullopt;
    return AlignUp(OffsetOf(file->Data.data()) + file->Data.size(), kFileAlignment);
}

std::optional<FFS_FILE> FirmwareVolume::FileAt(const void* header) const
{
    const std::optional<FFS_FILE> file = ExtentAt(OffsetOf(header));
    return file && IsUsable(StateOf(*file->Header)) ? file : std::nullopt;
}

std::optional<FFS_FILE> FirmwareVolume::NextFile(const void* previous) const
{
    std::optional<uint64_t> offset = previous ? OffsetAfter(OffsetOf(previous)) : FirstFileOffset();
    for (; offset; offset = OffsetAfter(*offset)) {
        const std::optional<FFS_FILE> file = FileAt(TailOf(Span(), *offset).data());
        if (!file)
            continue;
        if (!HeaderChecksumHolds(*file->Header))
            break;
        if (file->IsLarge() && !IsFfs3())
            continue;
        return DataChecksumHolds(*file) ? file : std::nullopt;
    }
    return std::nullopt;
}

std::optional<FFS_FILE> FirmwareVolume::NextFileOfType(EFI_FV_FILETYPE type,
                                                       const void* previous) const
{
    std::optional<FFS_FILE> file = NextFile(previous);
    while (file && !file->Matches(type))
        file = NextFile(file->Header);
    return file;
}

std::optional<FFS_FILE> FirmwareVolume::FindFile(const EFI_GUID& name) const
{
    std::optional<FFS_FILE> file = NextFile();
    while (file && file->Name() != name)
        file = NextFile(file->Header);
    return file;
}

EFI_FV_FILE_ATTRIBUTES FirmwareVolume::AttributesOf(const FFS_FILE& file) const
{
    static constexpr uint8_t kAlignmentExponents[2][8] = {
        {0, 4, 7, 9, 10, 12, 15, 16},
        {17, 18, 19, 20, 21, 22, 23, 24},
    };
    const uint8_t stored = file.Header->Attributes;
    EFI_FV_FILE_ATTRIBUTES attributes =
        kAlignmentExponents[FieldOf(stored, FFS_ATTRIB_DATA_ALIGNMENT_2)]
                           [FieldOf(stored, FFS_ATTRIB_DATA_ALIGNMENT)];
    if ((stored & FFS_ATTRIB_FIXED) != 0)
        attributes |= EFI_FV_FILE_ATTRIB_FIXED;
    if ((header_->Attributes & EFI_FVB2_MEMORY_MAPPED) != 0)
        attributes |= EFI_FV_FILE_ATTRIB_MEMORY_MAPPED;
    return attributes;
}

std::optional<FFS_SECTION> SectionReader::Next()
{
    ByteReader front(reader_.Rest());
    const auto header = front.Read<EFI_COMMON_SECTION_HEADER>();
    if (!header)
        return std::nullopt;
    const uint32_t size =
        header->Size == kExtendedSectionSize ? front.Read<uint32_t>().value_or(0) : header->Size;
    const std::optional<Bytes> whole =
        size < front.Offset() ? std::nullopt : reader_.ReadBytes(size);
    if (!whole)
        return std::nullopt;
    reader_.Align(kSectionAlignment);
    return FFS_SECTION{static_cast<EFI_SECTION_TYPE>(header->Type), *whole,
                       whole->subspan(front.Offset())};
}

std::optional<Bytes> FindFileSection(const FFS_FILE& file, EFI_SECTION_TYPE type, size_t instance)
{
    SectionReader sections(file.Data);
    while (const std::optional<FFS_SECTION> section = sections.Next()) {
        if (section->Type == type && instance-- == 0)
            return section->Data;
    }
    return std::nullopt;
}

Bytes SectionDataAt(const void* data, EFI_SECTION_TYPE type)
{
    // In front lies the common header or an extended size. A size that could pass for the header
    // would be hundreds of megabytes, and would be taken for a smaller one.
    const void* front = static_cast<const uint8_t*>(data) - sizeof(uint32_t);
    const auto header = LoadUnaligned<EFI_COMMON_SECTION_HEADER>(front);
    const bool isLarge = header.Type != type;
    const size_t size = isLarge ? LoadUnaligned<uint32_t>(front) : header.Size;
    const size_t headerSize = sizeof(header) + (isLarge ? sizeof(uint32_t) : 0);
    return BytesAt(data, size - std::min(size, headerSize));
}
