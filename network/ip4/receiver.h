// The one receive that a service keeps posted with the managed network.
#pragma once

#include "base/dxe/event.h"
#include "uefi/protocol/managed_network.h"

namespace ip4 {

struct IPV4_NIC_SERVICE;

// Hands each frame to FrameReceived, with one token and one event for all of them.
class Receiver {
public:
    explicit Receiver(IPV4_NIC_SERVICE& service) : service_(service) {}

    EFI_STATUS Start();

    // Posts the receive again if an error has ended it.
    void Resume();

    // No deferred call points here afterwards.
    void Stop();

private:
    enum class STATE { Idle, Posted, Completed, Delivering };

    EFI_STATUS Post();
    void FrameReceivedDeferred();
    void DeliverFrames();

    IPV4_NIC_SERVICE& service_;
    Event event_;
    EFI_MANAGED_NETWORK_COMPLETION_TOKEN token_ = {};
    STATE state_ = STATE::Idle;
    bool posting_ = false;
    bool running_ = false;
};

} // namespace ip4
