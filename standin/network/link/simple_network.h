// Simple Network on any Ethernet hardware: the states, the checks and the receive filters.
#pragma once

#include "base/dxe/device_path.h"
#include "base/dxe/event.h"
#include "standin/network/link/ethernet.h"
#include "standin/network/service.h"
#include "uefi/protocol/simple_network.h"

namespace standin::network {

// The hardware is called at TPL_CALLBACK.
class SimpleNetwork {
    using SELF = SimpleNetwork;

public:
    // Readies the protocol, and gives the path for its handle.
    Result<DpOwner> Describe(DpView parent, ETHERNET_ADDRESS address);

    EFI_SIMPLE_NETWORK_PROTOCOL Snp = {
        .Revision = EFI_SIMPLE_NETWORK_PROTOCOL_REVISION,
        .Start = Serialized<&SELF::Snp, &SELF::Claim>,
        .Stop = Serialized<&SELF::Snp, &SELF::Release>,
        .Initialize = Serialized<&SELF::Snp, &SELF::Initialize>,
        .Reset = Serialized<&SELF::Snp, &SELF::Reset>,
        .Shutdown = Serialized<&SELF::Snp, &SELF::Shutdown>,
        .ReceiveFilters = Serialized<&SELF::Snp, &SELF::ReceiveFilters>,
        .StationAddress = Unsupported,
        .Statistics = Unsupported,
        .MCastIpToMac = [](auto*, auto... arguments) { return MulticastIpToMac(arguments...); },
        .NvData = Unsupported,
        .GetStatus = Serialized<&SELF::Snp, &SELF::GetStatus>,
        .Transmit = Serialized<&SELF::Snp, &SELF::Transmit>,
        .Receive = Serialized<&SELF::Snp, &SELF::Receive>,
        .Mode = &mode_,
    };

protected:
    ~SimpleNetwork() = default;

    virtual bool HasLink() = 0;

    // Copies the frame. EFI_NOT_READY while there is no room for it.
    virtual EFI_STATUS Send(Bytes frame) = 0;

    // The oldest frame that has arrived, which stays until DropFrame.
    virtual std::optional<Bytes> PeekFrame() = 0;
    virtual void DropFrame() = 0;

private:
    EFI_STATUS Claim();
    EFI_STATUS Release();
    EFI_STATUS Initialize(size_t extraRxBufferSize, size_t extraTxBufferSize);
    EFI_STATUS Reset(bool extendedVerification);
    EFI_STATUS Shutdown();
    EFI_STATUS ReceiveFilters(uint32_t enable, uint32_t disable, bool resetMulticast,
                              size_t multicastCount, const EFI_MAC_ADDRESS* multicast);
    EFI_STATUS GetStatus(uint32_t* interruptStatus, void** sentBuffer);
    EFI_STATUS Transmit(size_t headerSize, size_t size, void* buffer, const EFI_MAC_ADDRESS* source,
                        const EFI_MAC_ADDRESS* destination, const uint16_t* protocol);
    EFI_STATUS Receive(size_t* headerSize, size_t* size, void* buffer, EFI_MAC_ADDRESS* source,
                       EFI_MAC_ADDRESS* destination, uint16_t* protocol);

    EFI_STATUS RequireInitialized() const;
    bool Passes(ETHERNET_ADDRESS destination) const;
    std::optional<Bytes> NextWantedFrame();
    void SignalIfFrameWaits();

    static constexpr size_t kMaxUnclaimed = 64;
    static constexpr size_t kMaxDropsAtOnce = 256;

    EFI_SIMPLE_NETWORK_MODE mode_ = {};
    Event waitForPacket_;

    // The buffers that were sent and have yet to go back through GetStatus, oldest first.
    void* unclaimed_[kMaxUnclaimed] = {};
    size_t sentCount_ = 0;
    size_t claimedCount_ = 0;
};

} // namespace standin::network
