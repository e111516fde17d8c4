// Multiprocessor services of the PEI phase.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gPeiMpServicesPpiGuid = "ee16160a-e8be-47a6-820a-c6900db0250a"_guid;

struct EFI_PROCESSOR_INFORMATION;
using EFI_AP_PROCEDURE = void (*)(void* argument);

struct EFI_PEI_MP_SERVICES_PPI {
    static constexpr const EFI_GUID& kGuid = gPeiMpServicesPpiGuid;
    using SELF = EFI_PEI_MP_SERVICES_PPI*;
    using SERVICES = const EFI_PEI_SERVICES**;

    EFI_STATUS(*GetNumberOfProcessors)
    (SERVICES services, SELF self, size_t* total, size_t* enabled);
    EFI_STATUS(*GetProcessorInfo)
    (SERVICES services, SELF self, size_t processor, EFI_PROCESSOR_INFORMATION* info);

    // A time-out of 0 is none. EFI_NOT_STARTED when there is no other processor.
    EFI_STATUS(*StartupAllAPs)
    (SERVICES services, SELF self, EFI_AP_PROCEDURE procedure, bool singleThread,
     size_t timeoutMicroseconds, void* argument);
    EFI_STATUS(*StartupThisAP)
    (SERVICES services, SELF self, EFI_AP_PROCEDURE procedure, size_t processor,
     size_t timeoutMicroseconds, void* argument);

    EFI_STATUS (*SwitchBSP)(SERVICES services, SELF self, size_t processor, bool enableOldBsp);
    EFI_STATUS(*EnableDisableAP)
    (SERVICES services, SELF self, size_t processor, bool enable, uint32_t* health);
    EFI_STATUS (*WhoAmI)(SERVICES services, SELF self, size_t* processor);
};
