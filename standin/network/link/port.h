// One adapter's wire, shared by the networks on it: sending, polling, and the time that passes.
#pragma once

#include "standin/network/alarm.h"
#include "standin/network/link/lan.h"

namespace standin::network {

// All of it runs at TPL_CALLBACK.
class Port {
public:
    static constexpr uint64_t kTick = 10 * kTimerMillisecond;

    ~Port();
    EFI_STATUS Attach(EFI_SIMPLE_NETWORK_PROTOCOL& snp);

    // The adapter is left alone until somebody needs it.
    EFI_STATUS BringUp();

    ETHERNET_ADDRESS Address() const { return ETHERNET_ADDRESS::Of(snp_->Mode->CurrentAddress); }
    const EFI_SIMPLE_NETWORK_MODE& FreshMode();

    // In timer units. It advances only while the port is up.
    uint64_t Now() const { return now_; }

    // A `tagControl` of 0 sends no tag. The payload is the fragments without `skip` bytes.
    EFI_STATUS Send(ETHERNET_HEADER header, uint16_t tagControl,
                    std::span<const EFI_FRAGMENT_DATA> fragments, size_t skip = 0);

    // Hands a batch of frames to their networks. EFI_NOT_READY when none had come.
    EFI_STATUS Poll();

    Lan* FindLan(uint16_t vlanId) const;

    OwningList<&Lan::Link> Lans;

private:
    void Wake();
    void KeepTime();
    EFI_STATUS ReceiveFrame();
    EFI_STATUS TransmitAndWait(MutableBytes frame);

    EFI_SIMPLE_NETWORK_PROTOCOL* snp_ = nullptr;
    bool isUp_ = false;
    Alarm alarm_;
    uint64_t now_ = 0;
    uint8_t outgoing_[kLongestFrame];
};

} // namespace standin::network
