// The layout of firmware volumes, of their files and of the files' sections.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gFirmwareFileSystem2Guid = "8c8ce578-8a3d-4f1c-9935-896185c32dd3"_guid;
inline constexpr EFI_GUID gFirmwareFileSystem3Guid = "5473c07a-3dcb-4dca-bd6f-1e9689e7349a"_guid;
inline constexpr EFI_GUID gPeiAprioriFileNameGuid = "1b45cc0a-156a-428a-af62-49864da0e6e6"_guid;

constexpr uint32_t EFI_FVH_SIGNATURE = Signature("_FVH");

constexpr uint32_t EFI_FVB2_MEMORY_MAPPED = 0x00000400;
constexpr uint32_t EFI_FVB2_ERASE_POLARITY = 0x00000800;
constexpr uint32_t EFI_FVB2_ALIGNMENT = 0x001F0000; // a power of two's exponent
constexpr uint32_t EFI_FVB2_WEAK_ALIGNMENT = 0x80000000;

// The block map follows, up to HeaderLength.
struct [[gnu::packed]] EFI_FIRMWARE_VOLUME_HEADER {
    uint8_t ZeroVector[16];
    EFI_GUID FileSystemGuid;
    uint64_t FvLength;
    uint32_t Signature;
    uint32_t Attributes;
    uint16_t HeaderLength;
    uint16_t Checksum;
    uint16_t ExtHeaderOffset;
    uint8_t Reserved;
    uint8_t Revision;
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME_HEADER) == 56);

// Entries follow, up to ExtHeaderSize.
struct [[gnu::packed]] EFI_FIRMWARE_VOLUME_EXT_HEADER {
    EFI_GUID FvName;
    uint32_t ExtHeaderSize;
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME_EXT_HEADER) == 20);

constexpr uint16_t EFI_FV_EXT_TYPE_USED_SIZE_TYPE = 3; // a uint32_t follows the entry's header

struct [[gnu::packed]] EFI_FIRMWARE_VOLUME_EXT_ENTRY {
    uint16_t ExtEntrySize;
    uint16_t ExtEntryType;
};

using EFI_FV_FILETYPE = uint8_t;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_ALL = 0x00;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_RAW = 0x01;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FREEFORM = 0x02;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_SECURITY_CORE = 0x03;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_PEI_CORE = 0x04;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_DXE_CORE = 0x05;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_PEIM = 0x06;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_DRIVER = 0x07;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_COMBINED_PEIM_DRIVER = 0x08;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_APPLICATION = 0x09;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE = 0x0B;
constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FFS_PAD = 0xF0;

// A file's attributes as the file system stores them.
constexpr uint8_t FFS_ATTRIB_LARGE_FILE = 0x01;
constexpr uint8_t FFS_ATTRIB_DATA_ALIGNMENT_2 = 0x02;
constexpr uint8_t FFS_ATTRIB_FIXED = 0x04;
constexpr uint8_t FFS_ATTRIB_DATA_ALIGNMENT = 0x38;
constexpr uint8_t FFS_ATTRIB_CHECKSUM = 0x40;

// A file's attributes as services report them; the low five bits are its alignment's exponent.
using EFI_FV_FILE_ATTRIBUTES = uint32_t;
constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_FIXED = 0x100;
constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_MEMORY_MAPPED = 0x200;

// A file's state is the highest of these bits that differs from the erased value.
constexpr uint8_t EFI_FILE_HEADER_CONSTRUCTION = 0x01;
constexpr uint8_t EFI_FILE_HEADER_VALID = 0x02;
constexpr uint8_t EFI_FILE_DATA_VALID = 0x04;
constexpr uint8_t EFI_FILE_MARKED_FOR_UPDATE = 0x08;
constexpr uint8_t EFI_FILE_DELETED = 0x10;
constexpr uint8_t EFI_FILE_HEADER_INVALID = 0x20;

constexpr uint8_t FFS_FIXED_CHECKSUM = 0xAA;
constexpr size_t kFileAlignment = 8;

// In a large file a uint64_t follows, which replaces Size.
struct [[gnu::packed]] EFI_FFS_FILE_HEADER {
    EFI_GUID Name;
    struct {
        uint8_t Header;
        uint8_t File;
    } IntegrityCheck;
    EFI_FV_FILETYPE Type;
    uint8_t Attributes;
    uint32_t Size : 24;
    uint32_t State : 8;
};
static_assert(sizeof(EFI_FFS_FILE_HEADER) == 24);

using EFI_SECTION_TYPE = uint8_t;
constexpr EFI_SECTION_TYPE EFI_SECTION_ALL = 0x00;
constexpr EFI_SECTION_TYPE EFI_SECTION_COMPRESSION = 0x01;
constexpr EFI_SECTION_TYPE EFI_SECTION_GUID_DEFINED = 0x02;
constexpr EFI_SECTION_TYPE EFI_SECTION_PE32 = 0x10;
constexpr EFI_SECTION_TYPE EFI_SECTION_TE = 0x12;
constexpr EFI_SECTION_TYPE EFI_SECTION_DXE_DEPEX = 0x13;
constexpr EFI_SECTION_TYPE EFI_SECTION_VERSION = 0x14;
constexpr EFI_SECTION_TYPE EFI_SECTION_USER_INTERFACE = 0x15;
constexpr EFI_SECTION_TYPE EFI_SECTION_FIRMWARE_VOLUME_IMAGE = 0x17;
constexpr EFI_SECTION_TYPE EFI_SECTION_RAW = 0x19;
constexpr EFI_SECTION_TYPE EFI_SECTION_PEI_DEPEX = 0x1B;

constexpr size_t kSectionAlignment = 4;

// This Size says that a uint32_t follows the header, and replaces it.
constexpr uint32_t kExtendedSectionSize = 0xFFFFFF;

struct [[gnu::packed]] EFI_COMMON_SECTION_HEADER {
    uint32_t Size : 24;
    uint32_t Type : 8;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER) == 4);

// What follows the common header in a compression section.
struct [[gnu::packed]] EFI_COMPRESSION_SECTION {
    uint32_t UncompressedLength;
    uint8_t CompressionType;
};

constexpr uint16_t EFI_GUIDED_SECTION_PROCESSING_REQUIRED = 0x01;
constexpr uint16_t EFI_GUIDED_SECTION_AUTH_STATUS_VALID = 0x02;

// What follows the common header in a GUID-defined section.
struct [[gnu::packed]] EFI_GUID_DEFINED_SECTION {
    EFI_GUID SectionDefinitionGuid;
    uint16_t DataOffset; // from the start of the common header
    uint16_t Attributes;
};
static_assert(sizeof(EFI_GUID_DEFINED_SECTION) == 20);

constexpr uint32_t EFI_AUTH_STATUS_PLATFORM_OVERRIDE = 0x01;
constexpr uint32_t EFI_AUTH_STATUS_IMAGE_SIGNED = 0x02;
constexpr uint32_t EFI_AUTH_STATUS_NOT_TESTED = 0x04;
constexpr uint32_t EFI_AUTH_STATUS_TEST_FAILED = 0x08;

// The opcodes of a dependency expression. A GUID follows PUSH.
constexpr uint8_t EFI_DEP_PUSH = 0x02;
constexpr uint8_t EFI_DEP_AND = 0x03;
constexpr uint8_t EFI_DEP_OR = 0x04;
constexpr uint8_t EFI_DEP_NOT = 0x05;
constexpr uint8_t EFI_DEP_TRUE = 0x06;
constexpr uint8_t EFI_DEP_FALSE = 0x07;
constexpr uint8_t EFI_DEP_END = 0x08;
