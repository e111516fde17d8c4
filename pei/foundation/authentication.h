// Whether a PEIM may run, or a volume image be opened.
#pragma once

#include "uefi/pi/pei_services.h"

namespace pei {

// The first security PPI to be installed decides from then on.
EFI_STATUS RegisterSecurity2Notify();

// EFI_SECURITY_VIOLATION, or success: no other answer of the security PPI holds a file back.
EFI_STATUS CheckPeimAuthentication(uint32_t authenticationStatus, EFI_PEI_FV_HANDLE volume,
                                   EFI_PEI_FILE_HANDLE file);

} // namespace pei
