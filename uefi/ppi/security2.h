// Security: the platform's say in whether a file may run.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gSecurity2PpiGuid = "dcd0be23-9586-40f4-b643-06522ced4ede"_guid;

struct EFI_PEI_SECURITY2_PPI {
    static constexpr const EFI_GUID& kGuid = gSecurity2PpiGuid;

    EFI_STATUS(*AuthenticationState)
    (const EFI_PEI_SERVICES** services, const EFI_PEI_SECURITY2_PPI* self,
     uint32_t authenticationStatus, EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE file,
     bool* deferExecution);
};
