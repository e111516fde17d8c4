// Reading firmware volumes (FFS2 and FFS3): every file and section is bounded by what holds it.
#pragma once

#include "base/byte_reader.h"
#include "uefi/pi/firmware_volume.h"

// A file that is complete and not deleted. Its handle, in PEI, is the address of its header.
struct FFS_FILE {
    const EFI_FFS_FILE_HEADER* Header;
    Bytes Data;

    EFI_GUID Name() const { return Header->Name; }
    EFI_FV_FILETYPE Type() const { return Header->Type; }
    bool IsLarge() const { return (Header->Attributes & FFS_ATTRIB_LARGE_FILE) != 0; }

    // No search by type finds a pad file.
    bool Matches(EFI_FV_FILETYPE searchType) const
    {
        return Type() != EFI_FV_FILETYPE_FFS_PAD &&
               (searchType == EFI_FV_FILETYPE_ALL || searchType == Type());
    }
};

class FirmwareVolume {
public:
    // For a volume whose place comes from the platform, which vouches for its length.
    static FirmwareVolume At(const void* header);

    // The volume at the start of `container`, when it lies within it.
    static std::optional<FirmwareVolume> In(Bytes container);

    const EFI_FIRMWARE_VOLUME_HEADER& Header() const { return *header_; }
    Bytes Span() const { return BytesAt(header_, header_->FvLength); }
    bool IsFfs3() const;
    uint8_t EraseByte() const;

    // What the volume's address must be a multiple of.
    uint64_t Alignment() const;

    // Zero for a volume without a name.
    EFI_GUID Name() const;

    // How much of the volume is not erased, where it says so.
    std::optional<uint32_t> UsedSize() const;

    // The file after the one whose header is at `previous`; for null, the first. A damaged file
    // ends the walk, because nothing tells where the next one begins.
    std::optional<FFS_FILE> NextFile(const void* previous = nullptr) const;
    std::optional<FFS_FILE> NextFileOfType(EFI_FV_FILETYPE type,
                                           const void* previous = nullptr) const;
    std::optional<FFS_FILE> FindFile(const EFI_GUID& name) const;

    // The file whose header a walk has found. The checksums are not tested again.
    std::optional<FFS_FILE> FileAt(const void* header) const;

    EFI_FV_FILE_ATTRIBUTES AttributesOf(const FFS_FILE& file) const;

private:
    explicit FirmwareVolume(const void* header)
        : header_(static_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(header))
    {}

    uint64_t OffsetOf(const void* address) const { return AddressOf(address) - AddressOf(header_); }
    std::optional<Bytes> ExtendedHeader() const;
    std::optional<uint64_t> FirstFileOffset() const;
    std::optional<uint64_t> OffsetAfter(uint64_t fileOffset) const;
    std::optional<FFS_FILE> ExtentAt(uint64_t offset) const;
    uint8_t StateOf(const EFI_FFS_FILE_HEADER& file) const;

    const EFI_FIRMWARE_VOLUME_HEADER* header_;
};

struct FFS_SECTION {
    EFI_SECTION_TYPE Type;
    Bytes Whole;
    Bytes Data; // what follows the common header

    // Only FFS3 has such sections.
    bool IsLarge() const { return Whole.size() - Data.size() > sizeof(EFI_COMMON_SECTION_HEADER); }
};

// Walks the sections of a file, or of an unpacked section. One that does not fit ends the walk.
class SectionReader {
public:
    explicit SectionReader(Bytes sections) : reader_(sections) {}

    std::optional<FFS_SECTION> Next();

private:
    ByteReader reader_;
};

// The data of a file's section; sections that hold others are not looked into.
std::optional<Bytes> FindFileSection(const FFS_FILE& file, EFI_SECTION_TYPE type,
                                     size_t instance = 0);

// The PEI services give a section's data without a size; this reads it from the header in front.
Bytes SectionDataAt(const void* data, EFI_SECTION_TYPE type);
