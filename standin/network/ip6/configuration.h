// The IPv6 Configuration protocol. Nothing of it is stored: every boot begins with the automatic
// policy. What routers advertise is used under either policy, except for addresses.
#pragma once

#include "base/array.h"
#include "standin/network/ip6/wire.h"
#include "standin/network/service.h"
#include "uefi/protocol/ip6_config.h"

namespace standin::ip6 {

class Interface;

class Configuration {
public:
    explicit Configuration(Interface& interface) : interface_(interface) {}

    EFI_IP6_CONFIG_PROTOCOL Protocol = {
        network::Serialized<&Configuration::Protocol, &Configuration::SetData>,
        Forward<&Configuration::Protocol, &Configuration::GetData>,
        network::Serialized<&Configuration::Protocol, &Configuration::RegisterDataNotify>,
        network::Serialized<&Configuration::Protocol, &Configuration::UnregisterDataNotify>,
    };

    // Announces the manual addresses once their test is over.
    void Tick();

private:
    using TYPE = EFI_IP6_CONFIG_DATA_TYPE;

    struct WATCH {
        TYPE Type;
        EFI_EVENT Event;

        bool operator==(const WATCH&) const = default;
    };

    EFI_STATUS SetData(TYPE type, size_t size, const void* data);
    EFI_STATUS GetData(TYPE type, size_t* size, void* data);
    EFI_STATUS RegisterDataNotify(TYPE type, EFI_EVENT event);
    EFI_STATUS UnregisterDataNotify(TYPE type, EFI_EVENT event);

    EFI_STATUS Set(TYPE type, Bytes data);
    EFI_STATUS SetPolicy(Bytes data);
    EFI_STATUS SetAddresses(Bytes data);
    EFI_STATUS SetGateways(Bytes data);
    Result<Array<uint8_t>> ListOf(TYPE type) const;
    EFI_STATUS GetInterfaceInfo(size_t& size, void* data, const RaisedTpl& raised);
    void RemoveManualRoutes(bool gateways);
    void Announce(TYPE type) const;

    Interface& interface_;
    Array<ADDRESS> nameServers_;
    Array<WATCH> watches_;
    bool isTestingAddresses_ = false;
};

} // namespace standin::ip6
