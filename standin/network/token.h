// Completing the tokens of the protocols' callers.
#pragma once

#include "base/dxe/tables.h"

namespace standin::network {

void Complete(auto& token, EFI_STATUS status)
{
    token.Status = status;
    gBootServices->SignalEvent(token.Event);
}

} // namespace standin::network
