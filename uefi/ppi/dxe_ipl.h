// The DXE initial program load: the last call of the PEI phase.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gDxeIplPpiGuid = "0ae8ce5d-e448-4437-a8d7-ebf5f194f731"_guid;

struct EFI_DXE_IPL_PPI {
    static constexpr const EFI_GUID& kGuid = gDxeIplPpiGuid;

    EFI_STATUS(*Entry)
    (const EFI_DXE_IPL_PPI* self, const EFI_PEI_SERVICES** services, void* hobList);
};
