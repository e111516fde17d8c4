// Hand-off blocks: what the PEI phase tells the DXE phase.
#pragma once

#include "uefi/memory.h"

inline constexpr EFI_GUID gHobListGuid = "7739f24c-93d7-11d4-9a3a-0090273fc14d"_guid;
inline constexpr EFI_GUID gHobMemoryAllocStackGuid = "4ed4bf27-4092-42e9-807d-527b1d00c9bd"_guid;
inline constexpr EFI_GUID gHobMemoryAllocModuleGuid = "f8e21975-0899-4f58-a4be-5525a9c6d77a"_guid;

constexpr uint16_t EFI_HOB_TYPE_HANDOFF = 0x0001;
constexpr uint16_t EFI_HOB_TYPE_MEMORY_ALLOCATION = 0x0002;
constexpr uint16_t EFI_HOB_TYPE_RESOURCE_DESCRIPTOR = 0x0003;
constexpr uint16_t EFI_HOB_TYPE_GUID_EXTENSION = 0x0004;
constexpr uint16_t EFI_HOB_TYPE_FV = 0x0005;
constexpr uint16_t EFI_HOB_TYPE_CPU = 0x0006;
constexpr uint16_t EFI_HOB_TYPE_MEMORY_POOL = 0x0007;
constexpr uint16_t EFI_HOB_TYPE_FV2 = 0x0009;
constexpr uint16_t EFI_HOB_TYPE_FV3 = 0x000C;
constexpr uint16_t EFI_HOB_TYPE_UNUSED = 0xFFFE;
constexpr uint16_t EFI_HOB_TYPE_END_OF_HOB_LIST = 0xFFFF;

struct EFI_HOB_GENERIC_HEADER {
    uint16_t HobType;
    uint16_t HobLength; // of the whole HOB, a multiple of 8
    uint32_t Reserved;
};

enum EFI_BOOT_MODE : uint32_t {
    BOOT_WITH_FULL_CONFIGURATION = 0x00,
    BOOT_WITH_MINIMAL_CONFIGURATION = 0x01,
    BOOT_ASSUMING_NO_CONFIGURATION_CHANGES = 0x02,
    BOOT_WITH_FULL_CONFIGURATION_PLUS_DIAGNOSTICS = 0x03,
    BOOT_WITH_DEFAULT_SETTINGS = 0x04,
    BOOT_ON_S4_RESUME = 0x05,
    BOOT_ON_S5_RESUME = 0x06,
    BOOT_ON_S2_RESUME = 0x10,
    BOOT_ON_S3_RESUME = 0x11,
    BOOT_ON_FLASH_UPDATE = 0x12,
    BOOT_IN_RECOVERY_MODE = 0x20,
};

constexpr uint32_t EFI_HOB_HANDOFF_TABLE_VERSION = 9;

struct EFI_HOB_HANDOFF_INFO_TABLE {
    static constexpr uint16_t kType = EFI_HOB_TYPE_HANDOFF;
    EFI_HOB_GENERIC_HEADER Header;
    uint32_t Version;
    EFI_BOOT_MODE BootMode;
    EFI_PHYSICAL_ADDRESS EfiMemoryTop;
    EFI_PHYSICAL_ADDRESS EfiMemoryBottom;
    EFI_PHYSICAL_ADDRESS EfiFreeMemoryTop;
    EFI_PHYSICAL_ADDRESS EfiFreeMemoryBottom;
    EFI_PHYSICAL_ADDRESS EfiEndOfHobList;
};
static_assert(sizeof(EFI_HOB_HANDOFF_INFO_TABLE) == 56);

struct EFI_HOB_MEMORY_ALLOCATION {
    static constexpr uint16_t kType = EFI_HOB_TYPE_MEMORY_ALLOCATION;
    EFI_HOB_GENERIC_HEADER Header;
    EFI_GUID Name;
    EFI_PHYSICAL_ADDRESS MemoryBaseAddress;
    uint64_t MemoryLength;
    EFI_MEMORY_TYPE MemoryType;
    uint32_t Reserved;
};
static_assert(sizeof(EFI_HOB_MEMORY_ALLOCATION) == 48);

// Named gHobMemoryAllocModuleGuid.
struct EFI_HOB_MEMORY_ALLOCATION_MODULE {
    EFI_HOB_MEMORY_ALLOCATION Allocation;
    EFI_GUID ModuleName;
    EFI_PHYSICAL_ADDRESS EntryPoint;
};
static_assert(sizeof(EFI_HOB_MEMORY_ALLOCATION_MODULE) == 72);

enum EFI_RESOURCE_TYPE : uint32_t {
    EFI_RESOURCE_SYSTEM_MEMORY,
    EFI_RESOURCE_MEMORY_MAPPED_IO,
    EFI_RESOURCE_IO,
    EFI_RESOURCE_FIRMWARE_DEVICE,
    EFI_RESOURCE_MEMORY_MAPPED_IO_PORT,
    EFI_RESOURCE_MEMORY_RESERVED,
    EFI_RESOURCE_IO_RESERVED,
};

constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_PRESENT = 0x0001;
constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_INITIALIZED = 0x0002;
constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_TESTED = 0x0004;
constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_UNCACHEABLE = 0x0400;
constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_WRITE_COMBINEABLE = 0x0800;
constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_WRITE_THROUGH_CACHEABLE = 0x1000;
constexpr uint32_t EFI_RESOURCE_ATTRIBUTE_WRITE_BACK_CACHEABLE = 0x2000;

struct EFI_HOB_RESOURCE_DESCRIPTOR {
    static constexpr uint16_t kType = EFI_HOB_TYPE_RESOURCE_DESCRIPTOR;
    EFI_HOB_GENERIC_HEADER Header;
    EFI_GUID Owner;
    EFI_RESOURCE_TYPE ResourceType;
    uint32_t ResourceAttribute;
    EFI_PHYSICAL_ADDRESS PhysicalStart;
    uint64_t ResourceLength;
};
static_assert(sizeof(EFI_HOB_RESOURCE_DESCRIPTOR) == 48);

// The data follows.
struct EFI_HOB_GUID_TYPE {
    static constexpr uint16_t kType = EFI_HOB_TYPE_GUID_EXTENSION;
    EFI_HOB_GENERIC_HEADER Header;
    EFI_GUID Name;
};
static_assert(sizeof(EFI_HOB_GUID_TYPE) == 24);

struct EFI_HOB_FIRMWARE_VOLUME {
    static constexpr uint16_t kType = EFI_HOB_TYPE_FV;
    EFI_HOB_GENERIC_HEADER Header;
    EFI_PHYSICAL_ADDRESS BaseAddress;
    uint64_t Length;
};
static_assert(sizeof(EFI_HOB_FIRMWARE_VOLUME) == 24);

struct EFI_HOB_FIRMWARE_VOLUME2 {
    static constexpr uint16_t kType = EFI_HOB_TYPE_FV2;
    EFI_HOB_GENERIC_HEADER Header;
    EFI_PHYSICAL_ADDRESS BaseAddress;
    uint64_t Length;
    EFI_GUID FvName;
    EFI_GUID FileName;
};
static_assert(sizeof(EFI_HOB_FIRMWARE_VOLUME2) == 56);

struct EFI_HOB_FIRMWARE_VOLUME3 {
    static constexpr uint16_t kType = EFI_HOB_TYPE_FV3;
    EFI_HOB_GENERIC_HEADER Header;
    EFI_PHYSICAL_ADDRESS BaseAddress;
    uint64_t Length;
    uint32_t AuthenticationStatus;
    bool ExtractedFv;
    uint8_t Reserved[3];
    EFI_GUID FvName;
    EFI_GUID FileName;
};
static_assert(sizeof(EFI_HOB_FIRMWARE_VOLUME3) == 64);

struct EFI_HOB_CPU {
    static constexpr uint16_t kType = EFI_HOB_TYPE_CPU;
    EFI_HOB_GENERIC_HEADER Header;
    uint8_t SizeOfMemorySpace; // address bits
    uint8_t SizeOfIoSpace;
    uint8_t Reserved[6];
};
static_assert(sizeof(EFI_HOB_CPU) == 16);
