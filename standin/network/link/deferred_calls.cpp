// The queue of deferred calls. Its records are reused, so steady traffic allocates nothing.
#include "base/dxe/protocol.h"
#include "base/dxe/tpl.h"
#include "base/list.h"
#include "standin/network/link/drivers.h"
#include "uefi/protocol/deferred_call.h"

namespace standin::network {
namespace {

struct CALL {
    LINK_NODE Link;
    EFI_TPL Tpl;
    DEFERRED_PROCEDURE Procedure;
    void* Context;
};

// Both are guarded by TPL_HIGH_LEVEL. The waiting calls are in the order in which they will run.
constinit List<&CALL::Link> gWaiting;
constinit List<&CALL::Link> gSpare;

// A lost call is a lost completion, so the usual need is met without the pool.
constinit CALL gReserve[64] = {};

bool AddSpare()
{
    CALL* call = PoolNew<CALL>().release();
    const RaisedTpl raised(TPL_HIGH_LEVEL);
    if (call)
        gSpare.InsertFront(*call);
    return call;
}

bool Enqueue(const CALL& wanted)
{
    const RaisedTpl raised(TPL_HIGH_LEVEL);
    CALL* call = gSpare.First();
    if (!call)
        return false;
    gSpare.Remove(*call);
    *call = wanted;
    gWaiting.InsertBefore(gWaiting.Find([call](CALL& each) { return each.Tpl < call->Tpl; }),
                          *call);
    return true;
}

EFI_STATUS Queue(DEFERRED_CALL_PROTOCOL*, EFI_TPL tpl, DEFERRED_PROCEDURE procedure, void* context)
{
    TRY(Require(procedure && tpl >= TPL_APPLICATION && tpl <= TPL_HIGH_LEVEL,
                EFI_INVALID_PARAMETER));
    while (!Enqueue({{}, tpl, procedure, context}))
        TRY(Allocated(CurrentTpl() <= TPL_NOTIFY && AddSpare()));
    return EFI_SUCCESS;
}

EFI_STATUS Dispatch(DEFERRED_CALL_PROTOCOL*)
{
    if (gWaiting.IsEmpty())
        return EFI_NOT_FOUND;

    EFI_STATUS status = EFI_NOT_FOUND;
    const RaisedTpl raised(TPL_HIGH_LEVEL);
    for (CALL* next; (next = gWaiting.First()) && next->Tpl >= raised.Previous();) {
        const CALL call = *next;
        gWaiting.Remove(*next);
        gSpare.InsertFront(*next);

        gBootServices->RestoreTPL(call.Tpl);
        call.Procedure(call.Context);
        gBootServices->RaiseTPL(TPL_HIGH_LEVEL);
        status = EFI_SUCCESS;
    }
    return status;
}

constinit DEFERRED_CALL_PROTOCOL gProtocol = {Queue, Dispatch};

} // namespace

EFI_STATUS InstallDeferredCalls()
{
    for (CALL& call : gReserve)
        gSpare.InsertBack(call);
    EFI_HANDLE handle = nullptr;
    return InstallProtocols(handle, {&gProtocol});
}

} // namespace standin::network
