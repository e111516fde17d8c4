// The DXE services table. Only the dispatcher's members are spelled out.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDxeServicesTableGuid = "05ad34ba-6f02-4214-952e-4da0398e2bb9"_guid;

constexpr uint64_t EFI_DXE_SERVICES_SIGNATURE = Signature("DXE_SERV");

struct EFI_DXE_SERVICES {
    EFI_TABLE_HEADER Hdr;
    EFI_STATUS (*SpaceServices[13])(); // the memory and I/O space services
    EFI_STATUS (*Dispatch)();
    EFI_STATUS (*Schedule)(EFI_HANDLE volume, const EFI_GUID* fileName);
    EFI_STATUS (*Trust)(EFI_HANDLE volume, const EFI_GUID* fileName);
    EFI_STATUS (*ProcessFirmwareVolume)(const void* header, size_t size, EFI_HANDLE* volume);
    EFI_STATUS(*SetMemorySpaceCapabilities)
    (EFI_PHYSICAL_ADDRESS base, uint64_t length, uint64_t capabilities);
};
static_assert(sizeof(EFI_DXE_SERVICES) == 168);
