// The DHCPv4 protocol. Each instance acquires a lease for itself, and never renews or releases it.
#pragma once

#include "standin/network/service.h"
#include "standin/network/transport/channel.h"
#include "standin/network/transport/dhcp/message.h"

namespace standin::transport {

class Dhcp4 final : private Listener {
public:
    explicit Dhcp4(const ADAPTER& adapter) : adapter_(adapter) {}

    EFI_DHCP4_PROTOCOL Protocol = {
        .GetModeData = network::Serialized<&Dhcp4::Protocol, &Dhcp4::GetModeData>,
        .Configure = network::Serialized<&Dhcp4::Protocol, &Dhcp4::Configure>,
        .Start = Forward<&Dhcp4::Protocol, &Dhcp4::Start>,
        .RenewRebind = Unsupported,
        .Release = Unsupported,
        .Stop = network::Serialized<&Dhcp4::Protocol, &Dhcp4::Stop>,
        .Build = Unsupported,
        .TransmitReceive = Unsupported,
        .Parse = ParseOptions,
    };

private:
    using PACKET = PoolPtr<EFI_DHCP4_PACKET>;

    struct CONFIGURATION {
        Array<uint32_t> DiscoverTimeouts;
        Array<uint32_t> RequestTimeouts;
        Array<uint8_t> Options;
        EFI_DHCP4_CALLBACK Callback;
        void* Context;
    };

    EFI_STATUS GetModeData(EFI_DHCP4_MODE_DATA* mode);
    EFI_STATUS Configure(const EFI_DHCP4_CONFIG_DATA* config);
    EFI_STATUS Start(EFI_EVENT completion);
    EFI_STATUS Stop();

    void OnArrival(Bytes bytes) override;
    void OnAlarm() override;
    void OnLull() override;

    EFI_STATUS Discover();
    EFI_STATUS ConsiderOffer(PACKET offer);
    EFI_STATUS SelectOffer();
    EFI_STATUS Request();
    EFI_STATUS TakeAnswer(PACKET answer, uint8_t type);
    EFI_STATUS Send(uint8_t type, EFI_DHCP4_EVENT event, uint32_t timeout);
    PACKET Compose(uint8_t type) const;
    EFI_STATUS Consult(EFI_DHCP4_EVENT event, PACKET& packet);
    void EndOnError(EFI_STATUS status);

    const ADAPTER& adapter_;
    CONFIGURATION config_ = {};
    EFI_DHCP4_STATE state_ = Dhcp4Stopped;
    PACKET reply_; // the last offer, the chosen one, and in the end the acknowledgement

    // Of the running exchange.
    PoolPtr<Channel> channel_;
    EFI_EVENT completion_ = nullptr;
    EFI_STATUS outcome_ = EFI_SUCCESS;
    EFI_DHCP4_HEADER header_ = {};
    size_t discoveries_ = 0;
    size_t requests_ = 0;
    uint32_t seconds_ = 0;
};

} // namespace standin::transport
