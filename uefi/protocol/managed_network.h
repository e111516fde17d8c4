// Managed Network: frames of one adapter, shared among many users.
#pragma once

#include "uefi/protocol/service_binding.h"
#include "uefi/protocol/simple_network.h"

inline constexpr EFI_GUID gManagedNetworkServiceBindingGuid =
    "f36ff770-a7e1-42cf-9ed2-56f0f271f44c"_guid;
inline constexpr EFI_GUID gManagedNetworkProtocolGuid = "7ab33a91-ace5-4326-b572-e7ee33d39f16"_guid;

struct EFI_MANAGED_NETWORK_CONFIG_DATA {
    uint32_t ReceivedQueueTimeoutValue;
    uint32_t TransmitQueueTimeoutValue;
    uint16_t ProtocolTypeFilter;
    bool EnableUnicastReceive;
    bool EnableMulticastReceive;
    bool EnableBroadcastReceive;
    bool EnablePromiscuousReceive;
    bool FlushQueuesOnReset;
    bool EnableReceiveTimestamps;
    bool DisableBackgroundPolling;
};
static_assert(sizeof(EFI_MANAGED_NETWORK_CONFIG_DATA) == 20);

struct EFI_MANAGED_NETWORK_RECEIVE_DATA {
    EFI_TIME Timestamp;
    EFI_EVENT RecycleEvent;
    uint32_t PacketLength;
    uint32_t HeaderLength;
    uint32_t AddressLength;
    uint32_t DataLength;
    bool BroadcastFlag;
    bool MulticastFlag;
    bool PromiscuousFlag;
    uint16_t ProtocolType;
    void* DestinationAddress;
    void* SourceAddress;
    void* MediaHeader;
    void* PacketData;
};
static_assert(sizeof(EFI_MANAGED_NETWORK_RECEIVE_DATA) == 80);

struct EFI_MANAGED_NETWORK_TRANSMIT_DATA {
    const EFI_MAC_ADDRESS* DestinationAddress;
    const EFI_MAC_ADDRESS* SourceAddress;
    uint16_t ProtocolType;
    uint32_t DataLength;
    uint16_t HeaderLength;
    uint16_t FragmentCount;
    EFI_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_MANAGED_NETWORK_TRANSMIT_DATA) == 48);

struct EFI_MANAGED_NETWORK_COMPLETION_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS Status;
    union {
        EFI_MANAGED_NETWORK_RECEIVE_DATA* RxData;
        EFI_MANAGED_NETWORK_TRANSMIT_DATA* TxData;
    } Packet;
};

struct EFI_MANAGED_NETWORK_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gManagedNetworkProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gManagedNetworkServiceBindingGuid;
    using SELF = EFI_MANAGED_NETWORK_PROTOCOL;

    EFI_STATUS(*GetModeData)
    (SELF* self, EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig, EFI_SIMPLE_NETWORK_MODE* snpMode);
    EFI_STATUS (*Configure)(SELF* self, const EFI_MANAGED_NETWORK_CONFIG_DATA* config);
    EFI_STATUS(*McastIpToMac)
    (SELF* self, bool ipv6, const EFI_IP_ADDRESS* ip, EFI_MAC_ADDRESS* mac);
    EFI_STATUS (*Groups)(SELF* self, bool join, const EFI_MAC_ADDRESS* mac);
    EFI_STATUS (*Transmit)(SELF* self, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token);
    EFI_STATUS (*Receive)(SELF* self, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token);
    EFI_STATUS (*Cancel)(SELF* self, EFI_MANAGED_NETWORK_COMPLETION_TOKEN* token);
    EFI_STATUS (*Poll)(SELF* self);
};
static_assert(sizeof(EFI_MANAGED_NETWORK_PROTOCOL) == 64);
