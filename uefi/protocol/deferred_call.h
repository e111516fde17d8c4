// Deferred calls: work that a notification at TPL_NOTIFY leaves to be done at a lower priority.
#pragma once

#include "uefi/types.h"

inline constexpr EFI_GUID gDeferredCallProtocolGuid = "480f8ae9-0c46-4aa9-bc89-db9fba619806"_guid;

using DEFERRED_PROCEDURE = void (*)(void* context);

// Dispatch runs the queued calls whose priority is not below the caller's, each at its own.
struct DEFERRED_CALL_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDeferredCallProtocolGuid;
    using SELF = DEFERRED_CALL_PROTOCOL;

    EFI_STATUS (*Queue)(SELF* self, EFI_TPL tpl, DEFERRED_PROCEDURE procedure, void* context);
    EFI_STATUS (*Dispatch)(SELF* self);
};
static_assert(sizeof(DEFERRED_CALL_PROTOCOL) == 16);
