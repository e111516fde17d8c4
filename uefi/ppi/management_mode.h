// Management mode (MM) as the PEI phase sees it: access to its memory, and messages to its code.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gPeiMmAccessPpiGuid = "268f33a9-cccd-48be-8817-86053ac32ed6"_guid;
inline constexpr EFI_GUID gPeiMmCommunicationPpiGuid = "ae933e1c-cc47-4e38-8f0e-e2f61d2605df"_guid;

struct EFI_MMRAM_DESCRIPTOR {
    EFI_PHYSICAL_ADDRESS PhysicalStart;
    EFI_PHYSICAL_ADDRESS CpuStart;
    uint64_t PhysicalSize;
    uint64_t RegionState;
};

struct EFI_PEI_MM_ACCESS_PPI {
    static constexpr const EFI_GUID& kGuid = gPeiMmAccessPpiGuid;
    using SELF = EFI_PEI_MM_ACCESS_PPI*;
    using SERVICES = const EFI_PEI_SERVICES**;
    using OPERATION = EFI_STATUS (*)(SERVICES services, SELF self, size_t region);

    OPERATION Open;
    OPERATION Close;
    OPERATION Lock;
    EFI_STATUS(*GetCapabilities)
    (SERVICES services, SELF self, size_t* size, EFI_MMRAM_DESCRIPTOR* map);
    bool LockState;
    bool OpenState;
};

// The message follows.
struct EFI_MM_COMMUNICATE_HEADER {
    EFI_GUID HeaderGuid;
    size_t MessageLength;
};
static_assert(sizeof(EFI_MM_COMMUNICATE_HEADER) == 24);

struct EFI_PEI_MM_COMMUNICATION_PPI {
    static constexpr const EFI_GUID& kGuid = gPeiMmCommunicationPpiGuid;

    EFI_STATUS (*Communicate)(const EFI_PEI_MM_COMMUNICATION_PPI* self, void* buffer, size_t* size);
};
