// The runtime services table: time, virtual addresses, variables and reset.
#pragma once

#include "uefi/memory.h"

inline constexpr EFI_GUID gGlobalVariableGuid = "8be4df61-93ca-11d2-aa0d-00e098032b8c"_guid;

constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 0x01;
constexpr uint32_t EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x02;
constexpr uint32_t EFI_VARIABLE_RUNTIME_ACCESS = 0x04;
constexpr uint32_t EFI_VARIABLE_HARDWARE_ERROR_RECORD = 0x08;
constexpr uint32_t EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS = 0x10;
constexpr uint32_t EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS = 0x20;
constexpr uint32_t EFI_VARIABLE_APPEND_WRITE = 0x40;

constexpr uint64_t EFI_OS_INDICATIONS_BOOT_TO_FW_UI = 0x01;
constexpr uint64_t EFI_OS_INDICATIONS_START_PLATFORM_RECOVERY = 0x40;

enum EFI_RESET_TYPE : uint32_t {
    EfiResetCold,
    EfiResetWarm,
    EfiResetShutdown,
    EfiResetPlatformSpecific,
};

struct EFI_TIME_CAPABILITIES {
    uint32_t Resolution;
    uint32_t Accuracy;
    bool SetsToZero;
};

struct EFI_CAPSULE_HEADER;

constexpr uint64_t EFI_RUNTIME_SERVICES_SIGNATURE = Signature("RUNTSERV");

struct EFI_RUNTIME_SERVICES {
    EFI_TABLE_HEADER Hdr;

    EFI_STATUS (*GetTime)(EFI_TIME* time, EFI_TIME_CAPABILITIES* capabilities);
    EFI_STATUS (*SetTime)(const EFI_TIME* time);
    EFI_STATUS (*GetWakeupTime)(bool* enabled, bool* pending, EFI_TIME* time);
    EFI_STATUS (*SetWakeupTime)(bool enable, const EFI_TIME* time);

    EFI_STATUS(*SetVirtualAddressMap)
    (size_t mapSize, size_t descriptorSize, uint32_t descriptorVersion,
     const EFI_MEMORY_DESCRIPTOR* map);
    EFI_STATUS (*ConvertPointer)(size_t debugDisposition, void** address);

    EFI_STATUS(*GetVariable)
    (const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes, size_t* dataSize,
     void* data);
    EFI_STATUS (*GetNextVariableName)(size_t* nameSize, char16_t* name, EFI_GUID* vendor);
    EFI_STATUS(*SetVariable)
    (const char16_t* name, const EFI_GUID* vendor, uint32_t attributes, size_t dataSize,
     const void* data);

    EFI_STATUS (*GetNextHighMonotonicCount)(uint32_t* highCount);
    void (*ResetSystem)(EFI_RESET_TYPE type, EFI_STATUS status, size_t dataSize, const void* data);

    EFI_STATUS(*UpdateCapsule)
    (EFI_CAPSULE_HEADER** capsules, size_t count, EFI_PHYSICAL_ADDRESS scatterGatherList);
    EFI_STATUS(*QueryCapsuleCapabilities)
    (EFI_CAPSULE_HEADER** capsules, size_t count, uint64_t* maximumSize, EFI_RESET_TYPE* resetType);
    EFI_STATUS(*QueryVariableInfo)
    (uint32_t attributes, uint64_t* maximumStorage, uint64_t* remainingStorage,
     uint64_t* maximumVariableSize);
};
static_assert(sizeof(EFI_RUNTIME_SERVICES) == 136);
