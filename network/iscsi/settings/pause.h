// Letting time pass, also above TPL_APPLICATION.
#pragma once

#include "base/dxe/event.h"

namespace iscsi {

inline EFI_STATUS Pause(uint64_t units)
{
    const Event timer = TRY(Event::Timeout(units));
    while (!timer.IsSignalled()) {
    }
    return EFI_SUCCESS;
}

} // namespace iscsi
