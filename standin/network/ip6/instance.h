// The IPv6 protocol. A datagram is copied and its token signalled before Transmit returns.
#pragma once

#include "base/array.h"
#include "base/dxe/event.h"
#include "network/netlib/key_value_map.h"
#include "standin/network/ip6/wire.h"
#include "standin/network/service.h"
#include "uefi/protocol/ip6.h"

namespace standin::ip6 {

class Interface;

class Instance {
public:
    explicit Instance(Interface& interface) : interface_(interface) {}
    ~Instance() { Configure(nullptr); }

    EFI_IP6_PROTOCOL Protocol = {
        .GetModeData = network::Serialized<&Instance::Protocol, &Instance::GetModeData>,
        .Configure = Forward<&Instance::Protocol, &Instance::Configure>,
        .Groups = Unsupported,
        .Routes = Unsupported,
        .Neighbors = Unsupported,
        .Transmit = network::Serialized<&Instance::Protocol, &Instance::Transmit>,
        .Receive = network::Serialized<&Instance::Protocol, &Instance::Receive>,
        .Cancel = network::Serialized<&Instance::Protocol, &Instance::Cancel>,
        .Poll = network::Serialized<&Instance::Protocol, &Instance::Poll>,
    };

    bool Wants(const HEADER& header) const;

    // Keeps the payload where it is and signals `recycle` when done with it; without one it copies.
    void Accept(const DATAGRAM& datagram, EFI_EVENT recycle);

private:
    using TOKEN = EFI_IP6_COMPLETION_TOKEN;

    // A datagram on its way to the caller. The records are used again, with their events.
    struct DELIVERY {
        ~DELIVERY() { Return(); }
        void Return();

        LINK_NODE Link;
        Event Returning;
        volatile bool IsOut;
        EFI_EVENT RecycleFrame;
        Array<uint8_t> Copy;
        HEADER Header;
        EFI_IP6_RECEIVE_DATA Data;
    };

    EFI_STATUS GetModeData(EFI_IP6_MODE_DATA* mode, EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
                           EFI_SIMPLE_NETWORK_MODE* snpMode);
    EFI_STATUS Configure(const EFI_IP6_CONFIG_DATA* config);
    EFI_STATUS Transmit(TOKEN* token);
    EFI_STATUS Receive(TOKEN* token);
    EFI_STATUS Cancel(TOKEN* token);
    EFI_STATUS Poll();

    Result<ADDRESS> StationFor(const EFI_IP6_CONFIG_DATA& config, const RaisedTpl& raised);
    Result<HEADER> HeaderFor(const EFI_IP6_TRANSMIT_DATA& data) const;
    PoolPtr<DELIVERY> SpareDelivery();
    void Deliver();

    Interface& interface_;
    std::optional<EFI_IP6_CONFIG_DATA> config_;
    KEY_VALUE_MAP<TOKEN*, bool> tokens_;
    OwningList<&DELIVERY::Link> waiting_;
    size_t waitingCount_ = 0;
    OwningList<&DELIVERY::Link> lent_; // the oldest first
};

} // namespace standin::ip6
