// Delayed dispatch: calls a PEIM's function later, while the boot goes on. Delays are microseconds.
#pragma once

#include "uefi/pi/pei_services.h"

inline constexpr EFI_GUID gDelayedDispatchPpiGuid = "869c711d-649c-44fe-8b9e-2cbb2911c3e6"_guid;

// Leaves `newDelay` zero when it wants no further call.
using EFI_DELAYED_DISPATCH_FUNCTION = void (*)(uint64_t* context, uint32_t* newDelay);

struct EFI_DELAYED_DISPATCH_PPI {
    static constexpr const EFI_GUID& kGuid = gDelayedDispatchPpiGuid;

    EFI_STATUS(*Register)
    (const EFI_DELAYED_DISPATCH_PPI* self, EFI_DELAYED_DISPATCH_FUNCTION function, uint64_t context,
     const EFI_GUID* uniqueId, uint32_t delay);
    EFI_STATUS (*WaitOnEvent)(const EFI_DELAYED_DISPATCH_PPI* self, EFI_GUID uniqueId);
};
