// The table of PEI services.
#pragma once

#include "uefi/pi/pei_services.h"

namespace pei {

// PEIMs get a copy, in which a platform may replace CpuIo and PciCfg.
extern const EFI_PEI_SERVICES kServicesTemplate;

} // namespace pei
