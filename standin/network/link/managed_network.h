// One user's Managed Network protocol: its filters, its tokens and the frames that wait for them.
#pragma once

#include "base/array.h"
#include "network/netlib/key_value_map.h"
#include "standin/network/link/frame.h"
#include "standin/network/service.h"

namespace standin::network {

class Lan;

// A frame is sent within Transmit. Received ones wait until newer ones push them out.
class ManagedNetwork {
public:
    explicit ManagedNetwork(Lan& lan) : lan_(lan) {}
    ~ManagedNetwork() { Reset(); }

    bool Wants(const FRAME& frame) const;
    void Accept(FramePtr frame);
    bool WantsBackgroundPolling() const { return config_ && !config_->DisableBackgroundPolling; }

    EFI_MANAGED_NETWORK_PROTOCOL Protocol = {
        .GetModeData = Serialized<&SELF::Protocol, &SELF::GetModeData>,
        .Configure = Serialized<&SELF::Protocol, &SELF::Configure>,
        .McastIpToMac = Serialized<&SELF::Protocol, &SELF::McastIpToMac>,
        .Groups = Serialized<&SELF::Protocol, &SELF::Groups>,
        .Transmit = Serialized<&SELF::Protocol, &SELF::Transmit>,
        .Receive = Serialized<&SELF::Protocol, &SELF::Receive>,
        .Cancel = Serialized<&SELF::Protocol, &SELF::Cancel>,
        .Poll = Serialized<&SELF::Protocol, &SELF::Poll>,
    };

private:
    using SELF = ManagedNetwork;
    using TOKEN = EFI_MANAGED_NETWORK_COMPLETION_TOKEN;

    EFI_STATUS GetModeData(EFI_MANAGED_NETWORK_CONFIG_DATA* config, EFI_SIMPLE_NETWORK_MODE* mode);
    EFI_STATUS Configure(const EFI_MANAGED_NETWORK_CONFIG_DATA* config);
    EFI_STATUS McastIpToMac(bool ipv6, const EFI_IP_ADDRESS* ip, EFI_MAC_ADDRESS* mac);
    EFI_STATUS Groups(bool join, const EFI_MAC_ADDRESS* mac);
    EFI_STATUS Transmit(TOKEN* token);
    EFI_STATUS Receive(TOKEN* token);
    EFI_STATUS Cancel(TOKEN* token);
    EFI_STATUS Poll();

    EFI_STATUS RequireConfigured() const { return Require(config_.has_value(), EFI_NOT_STARTED); }
    Result<ETHERNET_HEADER> HeaderFor(const EFI_MANAGED_NETWORK_TRANSMIT_DATA& data) const;
    FramePtr TakeOldest();
    bool AbortTokens(const TOKEN* only);
    void Reset();

    Lan& lan_;
    std::optional<EFI_MANAGED_NETWORK_CONFIG_DATA> config_;
    Array<ETHERNET_ADDRESS> groups_;
    KEY_VALUE_MAP<TOKEN*, bool> tokens_;
    List<&FRAME::Link> waiting_;
    size_t waitingCount_ = 0;
};

} // namespace standin::network
