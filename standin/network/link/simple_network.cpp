#include "standin/network/link/simple_network.h"

#include "base/caller_buffer.h"

namespace standin::network {

Result<DpOwner> SimpleNetwork::Describe(DpView parent, ETHERNET_ADDRESS address)
{
    mode_ = {
        .HwAddressSize = sizeof(address),
        .MediaHeaderSize = sizeof(ETHERNET_HEADER),
        .MaxPacketSize = kMtu,
        .ReceiveFilterMask =
            EFI_SIMPLE_NETWORK_RECEIVE_UNICAST | EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST |
            EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST | EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS |
            EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS_MULTICAST,
        .MaxMCastFilterCount = MAX_MCAST_FILTER_CNT,
        .CurrentAddress = address.Padded(),
        .BroadcastAddress = kBroadcast.Padded(),
        .PermanentAddress = address.Padded(),
        .IfType = kHardwareEthernet,
        .MultipleTxSupported = true,
        .MediaPresentSupported = true,
        .MediaPresent = HasLink(),
    };
    waitForPacket_ = TRY(
        Event::Create(EVT_NOTIFY_WAIT, Calling<&SELF::SignalIfFrameWaits>(TPL_CALLBACK, *this)));
    Snp.WaitForPacket = waitForPacket_.Get();

    const MAC_ADDRESS_DEVICE_PATH node = {DpHeaderOf<MAC_ADDRESS_DEVICE_PATH>(), address.Padded(),
                                          kHardwareEthernet};
    return Allocated(DpAppendNode(parent, &node.Header));
}

EFI_STATUS SimpleNetwork::RequireInitialized() const
{
    TRY(Require(mode_.State != EfiSimpleNetworkStopped, EFI_NOT_STARTED));
    return Require(mode_.State == EfiSimpleNetworkInitialized, EFI_DEVICE_ERROR);
}

EFI_STATUS SimpleNetwork::Claim()
{
    TRY(Require(mode_.State == EfiSimpleNetworkStopped, EFI_ALREADY_STARTED));
    mode_.State = EfiSimpleNetworkStarted;
    return EFI_SUCCESS;
}

EFI_STATUS SimpleNetwork::Release()
{
    TRY(Require(mode_.State != EfiSimpleNetworkStopped, EFI_NOT_STARTED));
    mode_.State = EfiSimpleNetworkStopped;
    return EFI_SUCCESS;
}

EFI_STATUS SimpleNetwork::Initialize(size_t, size_t)
{
    TRY(Require(mode_.State != EfiSimpleNetworkStopped, EFI_NOT_STARTED));
    mode_.State = EfiSimpleNetworkInitialized;
    mode_.ReceiveFilterSetting =
        EFI_SIMPLE_NETWORK_RECEIVE_UNICAST | EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST;
    mode_.MCastFilterCount = 0;
    return Reset(false);
}

EFI_STATUS SimpleNetwork::Reset(bool)
{
    TRY(RequireInitialized());
    for (size_t i = 0; i < kMaxDropsAtOnce && PeekFrame(); i++)
        DropFrame();
    claimedCount_ = sentCount_;
    mode_.MediaPresent = HasLink();
    return EFI_SUCCESS;
}

EFI_STATUS SimpleNetwork::Shutdown()
{
    TRY(RequireInitialized());
    mode_.State = EfiSimpleNetworkStarted;
    return EFI_SUCCESS;
}

EFI_STATUS SimpleNetwork::ReceiveFilters(uint32_t enable, uint32_t disable, bool resetMulticast,
                                         size_t multicastCount, const EFI_MAC_ADDRESS* multicast)
{
    TRY(RequireInitialized());
    TRY(Require(((enable | disable) & ~mode_.ReceiveFilterMask) == 0, EFI_INVALID_PARAMETER));
    if (resetMulticast) {
        mode_.MCastFilterCount = 0;
    } else if (multicastCount > 0) {
        const auto isGroup = [](const auto& mac) { return ETHERNET_ADDRESS::Of(mac).IsGroup(); };
        TRY(Require(multicast && multicastCount <= MAX_MCAST_FILTER_CNT &&
                        std::all_of(multicast, multicast + multicastCount, isGroup),
                    EFI_INVALID_PARAMETER));
        MoveBytes(mode_.MCastFilter, multicast, multicastCount * sizeof(*multicast));
        mode_.MCastFilterCount = multicastCount;
    }
    mode_.ReceiveFilterSetting = (mode_.ReceiveFilterSetting | enable) & ~disable;
    return EFI_SUCCESS;
}

EFI_STATUS SimpleNetwork::GetStatus(uint32_t* interruptStatus, void** sentBuffer)
{
    TRY(RequireInitialized());
    const bool hasSent = claimedCount_ != sentCount_;
    if (interruptStatus) {
        *interruptStatus = (hasSent ? EFI_SIMPLE_NETWORK_TRANSMIT_INTERRUPT : 0) |
                           (NextWantedFrame() ? EFI_SIMPLE_NETWORK_RECEIVE_INTERRUPT : 0);
    }
    if (sentBuffer)
        *sentBuffer = hasSent ? unclaimed_[claimedCount_++ % kMaxUnclaimed] : nullptr;

    // Asking the hardware is slow, so a call that only fetches a buffer is spared it.
    if (interruptStatus || !sentBuffer || !hasSent)
        mode_.MediaPresent = HasLink();
    return EFI_SUCCESS;
}

EFI_STATUS SimpleNetwork::Transmit(size_t headerSize, size_t size, void* buffer,
                                   const EFI_MAC_ADDRESS* source,
                                   const EFI_MAC_ADDRESS* destination, const uint16_t* protocol)
{
    TRY(RequireInitialized());
    TRY(Require(buffer && size <= kLongestFrame, EFI_INVALID_PARAMETER));
    const MutableBytes frame = MutableBytesAt(buffer, size);
    auto* header = TRY(Require(OverlayAt<ETHERNET_HEADER>(frame), EFI_BUFFER_TOO_SMALL));
    if (headerSize != 0) {
        TRY(Require(headerSize == sizeof(*header) && destination && protocol,
                    EFI_INVALID_PARAMETER));
        *header = {ETHERNET_ADDRESS::Of(*destination),
                   ETHERNET_ADDRESS::Of(source ? *source : mode_.CurrentAddress), *protocol};
    }
    TRY(Require(sentCount_ - claimedCount_ < kMaxUnclaimed, EFI_NOT_READY));
    TRY(Send(frame));
    unclaimed_[sentCount_++ % kMaxUnclaimed] = buffer;
    return EFI_SUCCESS;
}

bool SimpleNetwork::Passes(ETHERNET_ADDRESS destination) const
{
    const uint32_t filters = mode_.ReceiveFilterSetting;
    const auto isDestination = [destination](const EFI_MAC_ADDRESS& mac) {
        return ETHERNET_ADDRESS::Of(mac) == destination;
    };
    if (filters & EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS)
        return true;
    if (!destination.IsGroup())
        return filters & EFI_SIMPLE_NETWORK_RECEIVE_UNICAST && isDestination(mode_.CurrentAddress);
    if (destination == kBroadcast)
        return filters & EFI_SIMPLE_NETWORK_RECEIVE_BROADCAST;
    if (filters & EFI_SIMPLE_NETWORK_RECEIVE_PROMISCUOUS_MULTICAST)
        return true;
    return filters & EFI_SIMPLE_NETWORK_RECEIVE_MULTICAST &&
           std::any_of(mode_.MCastFilter, mode_.MCastFilter + mode_.MCastFilterCount,
                       isDestination);
}

std::optional<Bytes> SimpleNetwork::NextWantedFrame()
{
    // Bounded, so that a flood of others' frames cannot hold the caller.
    for (size_t i = 0; i < kMaxDropsAtOnce; i++) {
        const std::optional<Bytes> frame = PeekFrame();
        if (!frame)
            break;
        const auto header = ReadAt<ETHERNET_HEADER>(*frame);
        if (header && frame->size() <= kLongestFrame && Passes(header->Destination))
            return frame;
        DropFrame();
    }
    return std::nullopt;
}

EFI_STATUS SimpleNetwork::Receive(size_t* headerSize, size_t* size, void* buffer,
                                  EFI_MAC_ADDRESS* source, EFI_MAC_ADDRESS* destination,
                                  uint16_t* protocol)
{
    TRY(RequireInitialized());
    TRY(Require(size && buffer, EFI_INVALID_PARAMETER));
    const Bytes frame = TRY(Require(NextWantedFrame(), EFI_NOT_READY));
    TRY(RequireRoom(*size, frame.size()));
    MoveBytes(buffer, frame.data(), frame.size());
    DropFrame();

    const auto& header = *static_cast<const ETHERNET_HEADER*>(buffer);
    if (headerSize)
        *headerSize = sizeof(header);
    if (source)
        *source = header.Source.Padded();
    if (destination)
        *destination = header.Destination.Padded();
    if (protocol)
        *protocol = header.Type;
    return EFI_SUCCESS;
}

void SimpleNetwork::SignalIfFrameWaits()
{
    if (mode_.State == EfiSimpleNetworkInitialized && NextWantedFrame())
        waitForPacket_.Signal();
}

} // namespace standin::network
