// A line on the serial port for each status code.
#pragma once

#include "uefi/pi/pei_services.h"

namespace status_code {

// Data that is too short for what it claims to be is not shown: the code gets its plain line.
EFI_STATUS SerialStatusCodeHandler(const EFI_PEI_SERVICES** services, uint32_t type, uint32_t value,
                                   uint32_t instance, const EFI_GUID* callerId,
                                   const EFI_STATUS_CODE_DATA* data);

} // namespace status_code
