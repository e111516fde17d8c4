// The IPv4 Configuration II protocol: where an adapter's default address comes from.
#pragma once

#include "base/array.h"
#include "base/record.h"
#include "network/ip4/dhcp_client.h"
#include "network/ip4/settings.h"

namespace ip4 {

struct IPV4_CONFIG2_STATE {
    using DATA_TYPE = EFI_IP4_CONFIG2_DATA_TYPE;

    Signed<::Signature("IPC2")> Signature;
    EFI_IP4_CONFIG2_PROTOCOL Protocol;
    uint16_t InterfaceNumber = 0;
    DhcpClient Dhcp;

    explicit IPV4_CONFIG2_STATE(IPV4_NIC_SERVICE& service);

    // Reads the stored settings, or stores the defaults, and puts them into effect.
    EFI_STATUS Config2StateInit(uint16_t interfaceNumber);

    const SETTINGS& Settings() const { return settings_; }

    // SetData. An empty value unsets the item.
    EFI_STATUS Set(DATA_TYPE type, Bytes value);

    // Someone needs the default address: where there is none, DHCP is to get one.
    EFI_STATUS RequestDefaultAddress();

    // The adapter may now be on another network.
    void OnMediaReturned();

    // Whatever the policy. EFI_ABORTED when they are the servers that it has.
    EFI_STATUS DnsStore(Bytes servers);

private:
    EFI_STATUS SetData(DATA_TYPE type, size_t size, const void* data);
    EFI_STATUS GetData(DATA_TYPE type, size_t* size, void* data);
    EFI_STATUS RegisterDataNotify(DATA_TYPE type, EFI_EVENT event);
    EFI_STATUS UnregisterDataNotify(DATA_TYPE type, EFI_EVENT event);

    // These give EFI_ABORTED for a value that changes nothing.
    EFI_STATUS Apply(DATA_TYPE type, Bytes value);
    EFI_STATUS SetPolicy(Bytes value);
    EFI_STATUS SetManualAddress(Bytes value);
    EFI_STATUS SetGateways(Bytes value);

    EFI_STATUS GetInterfaceInfo(size_t& size, void* data) const;
    void Notify(DATA_TYPE type) const;

    IPV4_NIC_SERVICE& service_;
    SETTINGS settings_;
    bool applyingAddress_ = false;
    Array<EFI_EVENT> notifyEvents_[Ip4Config2DataTypeMaximum];
};

} // namespace ip4
