// The DXE services table: the map of address spaces, and the dispatcher.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDxeServicesTableGuid = "05ad34ba-6f02-4214-952e-4da0398e2bb9"_guid;

constexpr uint64_t EFI_DXE_SERVICES_SIGNATURE = Signature("DXE_SERV");
constexpr uint32_t EFI_DXE_SERVICES_REVISION = 1 << 16 | 70;

enum EFI_GCD_MEMORY_TYPE : uint32_t {
    EfiGcdMemoryTypeNonExistent,
    EfiGcdMemoryTypeReserved,
    EfiGcdMemoryTypeSystemMemory,
    EfiGcdMemoryTypeMemoryMappedIo,
};

// The arguments of members that nothing here calls are not spelled out.
struct EFI_DXE_SERVICES {
    EFI_TABLE_HEADER Hdr;

    EFI_STATUS(*AddMemorySpace)
    (EFI_GCD_MEMORY_TYPE type, EFI_PHYSICAL_ADDRESS base, uint64_t length, uint64_t capabilities);
    EFI_STATUS (*AllocateMemorySpace)();
    EFI_STATUS (*FreeMemorySpace)();
    EFI_STATUS (*RemoveMemorySpace)();
    EFI_STATUS (*GetMemorySpaceDescriptor)();
    EFI_STATUS(*SetMemorySpaceAttributes)
    (EFI_PHYSICAL_ADDRESS base, uint64_t length, uint64_t attributes);
    EFI_STATUS (*GetMemorySpaceMap)();

    EFI_STATUS (*AddIoSpace)();
    EFI_STATUS (*AllocateIoSpace)();
    EFI_STATUS (*FreeIoSpace)();
    EFI_STATUS (*RemoveIoSpace)();
    EFI_STATUS (*GetIoSpaceDescriptor)();
    EFI_STATUS (*GetIoSpaceMap)();

    EFI_STATUS (*Dispatch)();
    EFI_STATUS (*Schedule)(EFI_HANDLE volume, const EFI_GUID* fileName);
    EFI_STATUS (*Trust)(EFI_HANDLE volume, const EFI_GUID* fileName);
    EFI_STATUS (*ProcessFirmwareVolume)(const void* header, size_t size, EFI_HANDLE* volume);
    EFI_STATUS(*SetMemorySpaceCapabilities)
    (EFI_PHYSICAL_ADDRESS base, uint64_t length, uint64_t capabilities);
};
static_assert(sizeof(EFI_DXE_SERVICES) == 168);
