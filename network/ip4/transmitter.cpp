/*
 * Builds frames, hands them to the managed network and completes a datagram when its last frame is
 * finished. AddFrame fills a queue, Combine ties its frames to one context, and Transmit puts each
 * in flight until its event or a failure leads to Finish. Finished frames and contexts go to spare
 * lists for the next datagram. A record has a single link, so it must leave one list before it
 * enters another.
 */
#include "network/ip4/transmitter.h"

#include "network/ip4/service.h"
#include "network/netlib/deferred_call.h"

namespace ip4 {

void LINK_SEND_REQUEST::SendDoneDeferred()
{
    // Takes the frame out of framesInFlight_, as Finish puts it into the spare list through the
    // same link.
    LinkUnlink(Link);
    Owner->Finish(*this, LinkToken.Status);
}

LINK_SEND_REQUEST* FrameQueue::TakeFirst()
{
    LINK_SEND_REQUEST* frame = First();
    if (frame)
        Remove(*frame);
    return frame;
}

void FrameQueue::FinishAll(EFI_STATUS status)
{
    while (LINK_SEND_REQUEST* frame = TakeFirst())
        frame->Owner->Finish(*frame, status);
}

Transmitter::~Transmitter()
{
    // The local queue's destructor finishes these frames with EFI_ABORTED while the spare lists
    // still exist to receive them.
    FrameQueue abandoned;
    abandoned.TakeAll(framesInFlight_);
}

Result<PoolPtr<LINK_SEND_REQUEST>> Transmitter::TakeSpareFrame()
{
    if (LINK_SEND_REQUEST* spare = spareFrames_.First())
        return spareFrames_.Remove(*spare);
    PoolPtr<LINK_SEND_REQUEST> frame = TRY(Allocated(PoolNew<LINK_SEND_REQUEST>()));
    frame->Owner = this;
    // Made once per record and kept through reuse, since the callback is bound to this frame's
    // address.
    frame->Done = TRY(Event::OnSignal(Deferring<&LINK_SEND_REQUEST::SendDoneDeferred>(*frame)));
    return frame;
}

EFI_STATUS Transmitter::AddFrame(FrameQueue& frames, const HEADER_FIELDS& header, Bytes options,
                                 const SCATTERED_BYTES& payload)
{
    using TX_DATA = EFI_MANAGED_NETWORK_TRANSMIT_DATA;
    PoolPtr<LINK_SEND_REQUEST> frame = TRY(TakeSpareFrame());
    // TX_DATA already has the row for the header, so a payload of 3 rows adds 3. A reused buffer
    // is replaced only when it is too small.
    const size_t size = sizeof(TX_DATA) + payload.MostRows() * sizeof(EFI_FRAGMENT_DATA);
    if (frame->LinkTxData.Size() < size)
        frame->LinkTxData = TRY(Allocated(PoolArray<uint8_t>::Allocate(size)));

    frame->Header = BuiltHeader(header, options, payload.Size);
    TX_DATA& data = *OverlayAt<TX_DATA>(frame->LinkTxData.Span());
    data = {
        .DestinationAddress = &frame->DestinationMac,
        .SourceAddress = &service_.NicMode.CurrentAddress,
        .ProtocolType = kEtherTypeIpv4,
        .DataLength = static_cast<uint32_t>(frame->Header.Span().size() + payload.Size),
        .FragmentTable = {FragmentOver(frame->Header.Span())},
    };
    data.FragmentCount = 1 + payload.Describe(std::end(data.FragmentTable));

    frame->LinkToken = {frame->Done.Get(), EFI_NOT_READY, {.TxData = &data}};
    // Until Combine sets a context, Finish merely returns the frame to the spares.
    frame->Context = nullptr;
    frame->Cancelled = false;
    frames.InsertBack(*frame.release());
    return EFI_SUCCESS;
}

// The queue must not be empty: a context completes through the Finish of its frames.
Result<SEND_TOKEN_CONTEXT*> Transmitter::Combine(FrameQueue& frames)
{
    SEND_TOKEN_CONTEXT* spare = spareContexts_.First();
    PoolPtr<SEND_TOKEN_CONTEXT> context =
        TRY(Allocated(spare ? spareContexts_.Remove(*spare) : PoolNew<SEND_TOKEN_CONTEXT>()));
    for (LINK_SEND_REQUEST& frame : frames) {
        frame.Context = context.get();
        context->FramesLeft++;
    }
    withoutToken_.InsertBack(*context);
    return context.release();
}

void Transmitter::Disown(SEND_TOKEN_CONTEXT& context)
{
    context.Token = nullptr;
    context.OwnRoutes = nullptr;
    SendList::Remove(context);
    withoutToken_.InsertBack(context);
}

EFI_STATUS Transmitter::Transmit(LINK_SEND_REQUEST& frame)
{
    // Listed before the call, which may dispatch SendDoneDeferred for this very frame.
    framesInFlight_.InsertBack(frame);
    const EFI_STATUS status = service_.Mnp->Transmit(service_.Mnp.Get(), &frame.LinkToken);
    if (IsError(status))
        framesInFlight_.Remove(frame);
    return status;
}

void Transmitter::Finish(LINK_SEND_REQUEST& frame, EFI_STATUS status)
{
    SEND_TOKEN_CONTEXT* context = frame.Context;
    spareFrames_.InsertFront(PoolPtr<LINK_SEND_REQUEST>(&frame));
    if (!context)
        return;
    // The first error stays. Success, EFI_TIMEOUT and EFI_ABORTED in turn give EFI_TIMEOUT.
    if (!IsError(context->Status))
        context->Status = status;
    if (--context->FramesLeft == 0)
        Complete(*context);
}

void Transmitter::Complete(SEND_TOKEN_CONTEXT& context)
{
    EFI_IP4_COMPLETION_TOKEN* token = context.Token;
    const EFI_STATUS status = context.Status;
    // Unlinking comes before the reset, which clears the link. The token is signalled last, when
    // the context is already free for reuse.
    SendList::Remove(context);
    context = {};
    spareContexts_.InsertFront(PoolPtr<SEND_TOKEN_CONTEXT>(&context));
    if (token) {
        token->Status = status;
        gBootServices->SignalEvent(token->Event);
    }
}

void Transmitter::CancelAbortedFrames()
{
    // Each Cancel may run deferred calls that change the list, so each search starts afresh.
    const auto due = [](const LINK_SEND_REQUEST& frame) {
        // Reads the context unchecked, so frames must go through Combine before Transmit.
        return frame.Context->Aborted && !frame.Cancelled;
    };
    while (LINK_SEND_REQUEST* frame = framesInFlight_.Find(due)) {
        // Set before Cancel, so that a frame still in the list is not found again and the loop
        // ends.
        frame->Cancelled = true;
        service_.Mnp->Cancel(service_.Mnp.Get(), &frame->LinkToken);
    }
}

} // namespace ip4
