// The DHCPv6 protocol, for callers that wait. An instance acquires one address, which is its
// caller's to put to use, and never renews or releases it.
#pragma once

#include "standin/network/service.h"
#include "standin/network/transport/dhcp/message.h"
#include "standin/network/transport/exchange.h"

namespace standin::transport {

class Dhcp6 {
public:
    explicit Dhcp6(const ADAPTER& adapter) : adapter_(adapter) {}

    EFI_DHCP6_PROTOCOL Protocol = {
        .GetModeData = network::Serialized<&Dhcp6::Protocol, &Dhcp6::GetModeData>,
        .Configure = network::Serialized<&Dhcp6::Protocol, &Dhcp6::Configure>,
        .Start = Forward<&Dhcp6::Protocol, &Dhcp6::Start>,
        .InfoRequest = Forward<&Dhcp6::Protocol, &Dhcp6::InfoRequest>,
        .RenewRebind = Unsupported,
        .Decline = Unsupported,
        .Release = Unsupported,
        .Stop = network::Serialized<&Dhcp6::Protocol, &Dhcp6::Stop>,
        .Parse = ParseOptions,
    };

private:
    using PACKET = PoolPtr<EFI_DHCP6_PACKET>;

    struct CONFIGURATION {
        EFI_DHCP6_IA_DESCRIPTOR Association;
        EFI_DHCP6_RETRANSMISSION Soliciting;
        Array<uint8_t> Options;
        EFI_DHCP6_CALLBACK Callback;
        void* Context;
    };

    class Transaction;

    EFI_STATUS GetModeData(EFI_DHCP6_MODE_DATA* mode, EFI_DHCP6_CONFIG_DATA* config);
    EFI_STATUS Configure(const EFI_DHCP6_CONFIG_DATA* config);
    EFI_STATUS Start();
    EFI_STATUS InfoRequest(bool sendClientId, const EFI_DHCP6_PACKET_OPTION* optionRequest,
                           uint32_t optionCount, const EFI_DHCP6_PACKET_OPTION* const* options,
                           const EFI_DHCP6_RETRANSMISSION* retransmission, EFI_EVENT timeout,
                           EFI_DHCP6_INFO_CALLBACK onReply, void* context);
    EFI_STATUS Stop();

    Result<PACKET> Solicit(const RaisedTpl& raised);
    Result<PACKET> Request(const RaisedTpl& raised, const EFI_DHCP6_PACKET& advertisement);
    EFI_STATUS Consult(EFI_DHCP6_STATE state, EFI_DHCP6_EVENT event, PACKET& packet);

    const ADAPTER& adapter_;
    std::optional<CONFIGURATION> config_;
    PACKET reply_; // that granted the address
};

} // namespace standin::transport
