// The PE/COFF image format, and the terse (TE) form that PI derives from it.
#pragma once

#include "uefi/types.h"

constexpr uint16_t kDosSignature = 0x5A4D; // "MZ"
constexpr uint16_t kTeSignature = 0x5A56;  // "VZ"
constexpr uint32_t kPeSignature = Signature("PE\0\0");
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;

constexpr uint16_t IMAGE_FILE_MACHINE_I386 = 0x014C;
constexpr uint16_t IMAGE_FILE_MACHINE_AMD64 = 0x8664;
constexpr uint16_t IMAGE_FILE_MACHINE_EBC = 0x0EBC;
constexpr uint16_t IMAGE_FILE_MACHINE_ARM64 = 0xAA64;
constexpr uint16_t IMAGE_FILE_RELOCS_STRIPPED = 0x0001;

constexpr uint16_t IMAGE_SUBSYSTEM_EFI_APPLICATION = 10;
constexpr uint16_t IMAGE_SUBSYSTEM_EFI_BOOT_SERVICE_DRIVER = 11;
constexpr uint16_t IMAGE_SUBSYSTEM_EFI_RUNTIME_DRIVER = 12;

constexpr size_t IMAGE_DIRECTORY_ENTRY_RESOURCE = 2;
constexpr size_t IMAGE_DIRECTORY_ENTRY_SECURITY = 4;
constexpr size_t IMAGE_DIRECTORY_ENTRY_BASERELOC = 5;
constexpr size_t IMAGE_DIRECTORY_ENTRY_DEBUG = 6;

struct [[gnu::packed]] IMAGE_DOS_HEADER {
    uint16_t Magic;
    uint8_t DosFields[58];
    uint32_t PeHeaderOffset;
};
static_assert(sizeof(IMAGE_DOS_HEADER) == 64);

// The PE signature with the COFF file header.
struct [[gnu::packed]] IMAGE_PE_HEADER {
    uint32_t Signature;
    uint16_t Machine;
    uint16_t NumberOfSections;
    uint32_t TimeDateStamp;
    uint32_t PointerToSymbolTable;
    uint32_t NumberOfSymbols;
    uint16_t SizeOfOptionalHeader;
    uint16_t Characteristics;
};
static_assert(sizeof(IMAGE_PE_HEADER) == 24);

// NumberOfRvaAndSizes data directories follow.
template <typename ADDRESS>
struct [[gnu::packed]] IMAGE_OPTIONAL_HEADER {
    uint16_t Magic;
    uint8_t LinkerVersion[2];
    uint32_t SizeOfCode;
    uint32_t SizeOfInitializedData;
    uint32_t SizeOfUninitializedData;
    uint32_t AddressOfEntryPoint;
    uint32_t Bases[8 / sizeof(ADDRESS)]; // of the code and, in PE32 only, of the data
    ADDRESS ImageBase;
    uint32_t SectionAlignment;
    uint32_t FileAlignment;
    uint16_t Versions[6];
    uint32_t Win32VersionValue;
    uint32_t SizeOfImage;
    uint32_t SizeOfHeaders;
    uint32_t CheckSum;
    uint16_t Subsystem;
    uint16_t DllCharacteristics;
    ADDRESS StackAndHeapSizes[4];
    uint32_t LoaderFlags;
    uint32_t NumberOfRvaAndSizes;
};
using IMAGE_OPTIONAL_HEADER32 = IMAGE_OPTIONAL_HEADER<uint32_t>;
using IMAGE_OPTIONAL_HEADER64 = IMAGE_OPTIONAL_HEADER<uint64_t>;
static_assert(sizeof(IMAGE_OPTIONAL_HEADER32) == 96 && sizeof(IMAGE_OPTIONAL_HEADER64) == 112);

struct [[gnu::packed]] IMAGE_DATA_DIRECTORY {
    uint32_t VirtualAddress;
    uint32_t Size;
};

// Stands for the first StrippedSize bytes of a PE image; the section table follows.
struct [[gnu::packed]] EFI_TE_IMAGE_HEADER {
    uint16_t Signature;
    uint16_t Machine;
    uint8_t NumberOfSections;
    uint8_t Subsystem;
    uint16_t StrippedSize;
    uint32_t AddressOfEntryPoint;
    uint32_t BaseOfCode;
    uint64_t ImageBase;
    IMAGE_DATA_DIRECTORY Relocations;
    IMAGE_DATA_DIRECTORY Debug;
};
static_assert(sizeof(EFI_TE_IMAGE_HEADER) == 40);

constexpr uint32_t IMAGE_SCN_CNT_CODE = 0x20;

struct [[gnu::packed]] IMAGE_SECTION_HEADER {
    char Name[8];
    uint32_t VirtualSize;
    uint32_t VirtualAddress;
    uint32_t SizeOfRawData;
    uint32_t PointerToRawData;
    uint32_t PointerToRelocations;
    uint32_t PointerToLinenumbers;
    uint16_t NumberOfRelocations;
    uint16_t NumberOfLinenumbers;
    uint32_t Characteristics;
};
static_assert(sizeof(IMAGE_SECTION_HEADER) == 40);

// 16-bit entries follow: the kind in the top four bits, an offset into the page below.
struct [[gnu::packed]] IMAGE_BASE_RELOCATION {
    uint32_t VirtualAddress;
    uint32_t SizeOfBlock;
};

constexpr uint16_t IMAGE_REL_BASED_ABSOLUTE = 0;
constexpr uint16_t IMAGE_REL_BASED_HIGH = 1;
constexpr uint16_t IMAGE_REL_BASED_LOW = 2;
constexpr uint16_t IMAGE_REL_BASED_HIGHLOW = 3;
constexpr uint16_t IMAGE_REL_BASED_DIR64 = 10;

constexpr uint32_t IMAGE_DEBUG_TYPE_CODEVIEW = 2;

struct [[gnu::packed]] IMAGE_DEBUG_DIRECTORY {
    uint32_t Characteristics;
    uint32_t TimeDateStamp;
    uint16_t MajorVersion;
    uint16_t MinorVersion;
    uint32_t Type;
    uint32_t SizeOfData;
    uint32_t AddressOfRawData;
    uint32_t PointerToRawData;
};
static_assert(sizeof(IMAGE_DEBUG_DIRECTORY) == 28);

// The entries follow. Their offsets count from the start of the resources.
struct [[gnu::packed]] IMAGE_RESOURCE_DIRECTORY {
    uint32_t Characteristics;
    uint32_t TimeDateStamp;
    uint16_t MajorVersion;
    uint16_t MinorVersion;
    uint16_t NumberOfNamedEntries;
    uint16_t NumberOfIdEntries;
};
static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY) == 16);

struct [[gnu::packed]] IMAGE_RESOURCE_DIRECTORY_ENTRY {
    uint32_t NameOffset : 31;
    uint32_t NameIsString : 1;
    uint32_t OffsetToData : 31;
    uint32_t DataIsDirectory : 1;
};
static_assert(sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY) == 8);
