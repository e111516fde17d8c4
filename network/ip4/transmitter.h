// Frames from their making to their completion by the managed network, and the datagrams that they
// belong to. The records and their events are reused, so steady traffic allocates nothing.
#pragma once

#include "base/dxe/event.h"
#include "network/ip4/datagram.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;
class ROUTING_TABLE;
class Transmitter;

// A datagram being sent. It completes with its last frame.
struct SEND_TOKEN_CONTEXT {
    LINK_NODE Link; // in its instance's PendingSends, if it has a token
    EFI_IP4_COMPLETION_TOKEN* Token;
    ROUTING_TABLE* OwnRoutes;
    uint32_t SecondsLeft; // 0 sets no limit
    bool Aborted;         // its frames are for the service's next CancelAbortedFrames
    size_t FramesLeft;
    EFI_STATUS Status;
    PoolArray<uint8_t> Storage;
    Loan Protected;
};

using SendList = List<&SEND_TOKEN_CONTEXT::Link>;

// One frame. Whoever has taken it from a list passes it to Transmit or to Finish.
struct LINK_SEND_REQUEST {
    LINK_NODE Link;
    Transmitter* Owner;
    SEND_TOKEN_CONTEXT* Context;
    bool Cancelled;
    BuiltHeader Header;
    EFI_MAC_ADDRESS DestinationMac;
    Event Done;
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN LinkToken;
    PoolArray<uint8_t> LinkTxData; // with room for its fragment table

    void SendDoneDeferred();
};

// Frames that are not with the managed network. Those still here at the end are aborted.
class FrameQueue : public List<&LINK_SEND_REQUEST::Link> {
public:
    FrameQueue() = default;
    ~FrameQueue() { FinishAll(EFI_ABORTED); }

    // Null when it is empty.
    LINK_SEND_REQUEST* TakeFirst();
    void FinishAll(EFI_STATUS status);
};

class Transmitter {
public:
    explicit Transmitter(IPV4_NIC_SERVICE& service) : service_(service) {}

    // Only once the managed network holds no token any more.
    ~Transmitter();

    // Appends a frame that borrows the payload's bytes, but not its table.
    EFI_STATUS AddFrame(FrameQueue& frames, const HEADER_FIELDS& header, Bytes options,
                        const SCATTERED_BYTES& payload);

    // Makes the frames one datagram, as yet without a token.
    Result<SEND_TOKEN_CONTEXT*> Combine(FrameQueue& frames);

    // Its token will not be signalled.
    void Disown(SEND_TOKEN_CONTEXT& context);

    // After a failure the frame is still the caller's; otherwise it may be gone already.
    EFI_STATUS Transmit(LINK_SEND_REQUEST& frame);

    // Signals the datagram's token after its last frame, but dispatches nothing.
    void Finish(LINK_SEND_REQUEST& frame, EFI_STATUS status);

    void CancelAbortedFrames();

private:
    Result<PoolPtr<LINK_SEND_REQUEST>> TakeSpareFrame();
    void Complete(SEND_TOKEN_CONTEXT& context);

    IPV4_NIC_SERVICE& service_;
    OwningList<&LINK_SEND_REQUEST::Link> spareFrames_;
    OwningList<&SEND_TOKEN_CONTEXT::Link> spareContexts_;
    SendList withoutToken_;
    List<&LINK_SEND_REQUEST::Link> framesInFlight_;
};

} // namespace ip4
