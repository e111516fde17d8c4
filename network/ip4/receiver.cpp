#include "network/ip4/receiver.h"

#include "base/scope.h"
#include "network/ip4/input.h"
#include "network/ip4/service.h"
#include "network/netlib/deferred_call.h"

namespace ip4 {

EFI_STATUS Receiver::Start()
{
    event_ = TRY(Event::OnSignal(Deferring<&Receiver::FrameReceivedDeferred>(*this)));
    running_ = true;
    TRY(Post());
    DeliverFrames();
    return EFI_SUCCESS;
}

void Receiver::Resume()
{
    // In case a completion's deferred call could not be queued.
    FrameReceivedDeferred();
    if (state_ == STATE::Idle && running_)
        Post();
    DeliverFrames();
}

void Receiver::Stop()
{
    running_ = false;
    if (state_ == STATE::Posted)
        service_.Mnp->Cancel(service_.Mnp.Get(), &token_);
    event_.Close();
    DispatchDeferredCalls();
}

EFI_STATUS Receiver::Post()
{
    const ScopedValue posting(posting_, true);
    token_ = {event_.Get(), EFI_NOT_READY};
    state_ = STATE::Posted;
    const EFI_STATUS status = service_.Mnp->Receive(service_.Mnp.Get(), &token_);
    if (IsError(status))
        state_ = STATE::Idle;
    return status;
}

void Receiver::FrameReceivedDeferred()
{
    if (state_ != STATE::Posted || token_.Status == EFI_NOT_READY)
        return;
    state_ = STATE::Completed;

    // Frames that were waiting complete within Post. Its caller takes them in a loop, so that a
    // burst does not deepen the stack.
    if (!posting_)
        DeliverFrames();
}

void Receiver::DeliverFrames()
{
    while (state_ == STATE::Completed) {
        const EFI_MANAGED_NETWORK_RECEIVE_DATA* frame = token_.Packet.RxData;
        if (IsError(token_.Status) || !frame) {
            state_ = STATE::Idle;
            return;
        }

        state_ = STATE::Delivering;
        DATAGRAM datagram = {MutableBytesAt(frame->PacketData, frame->DataLength),
                             Loan(frame->RecycleEvent)};
        if (!running_)
            return;
        FrameReceived(service_, std::move(datagram));
        DispatchDeferredCalls();
        Post();
    }
}

} // namespace ip4
