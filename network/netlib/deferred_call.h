// Leaving the work of a completion, which arrives at TPL_NOTIFY, to be done at TPL_CALLBACK.
#pragma once

#include "base/dxe/event.h"
#include "base/dxe/protocol.h"
#include "uefi/protocol/deferred_call.h"

// A driver's entry makes sure that it is there before anything below is used.
inline DEFERRED_CALL_PROTOCOL* DeferredCalls()
{
    return KeptProtocol<DEFERRED_CALL_PROTOCOL>();
}

// The object must last until the call has run.
template <auto Method, typename OBJECT>
EFI_STATUS QueueDeferredCall(OBJECT& object)
{
    DEFERRED_CALL_PROTOCOL* calls = DeferredCalls();
    return calls->Queue(
        calls, TPL_CALLBACK, [](void* context) { (static_cast<OBJECT*>(context)->*Method)(); },
        &object);
}

// For a token's event: Event::OnSignal(Deferring<&LINK::OnFrame>(*this)).
template <auto Method, typename OBJECT>
NOTIFICATION Deferring(OBJECT& object)
{
    return {
        TPL_NOTIFY,
        [](EFI_EVENT, void* context) { QueueDeferredCall<Method>(*static_cast<OBJECT*>(context)); },
        &object};
}

// Whoever may have caused a completion calls this before returning.
inline void DispatchDeferredCalls()
{
    DEFERRED_CALL_PROTOCOL* calls = DeferredCalls();
    calls->Dispatch(calls);
}
