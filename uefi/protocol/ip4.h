// IPv4: datagrams, routes and multicast groups.
#pragma once

#include "uefi/protocol/managed_network.h"

inline constexpr EFI_GUID gIp4ServiceBindingGuid = "c51711e7-b4bf-404a-bfb8-0a048ef1ffe4"_guid;
inline constexpr EFI_GUID gIp4ProtocolGuid = "41d94cd2-35b6-455a-8258-d4e51334aadd"_guid;

struct EFI_IP4_CONFIG_DATA {
    uint8_t DefaultProtocol;
    bool AcceptAnyProtocol;
    bool AcceptIcmpErrors;
    bool AcceptBroadcast;
    bool AcceptPromiscuous;
    bool UseDefaultAddress;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint8_t TypeOfService;
    uint8_t TimeToLive;
    bool DoNotFragment;
    bool RawData;
    uint32_t ReceiveTimeout;
    uint32_t TransmitTimeout;
};
static_assert(sizeof(EFI_IP4_CONFIG_DATA) == 28);

struct EFI_IP4_ROUTE_TABLE {
    EFI_IPv4_ADDRESS SubnetAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    EFI_IPv4_ADDRESS GatewayAddress;
};
static_assert(sizeof(EFI_IP4_ROUTE_TABLE) == 12);

struct EFI_IP4_ICMP_TYPE {
    uint8_t Type;
    uint8_t Code;
};
static_assert(sizeof(EFI_IP4_ICMP_TYPE) == 2);

struct EFI_IP4_MODE_DATA {
    bool IsStarted;
    uint32_t MaxPacketSize;
    EFI_IP4_CONFIG_DATA ConfigData;
    bool IsConfigured;
    uint32_t GroupCount;
    EFI_IPv4_ADDRESS* GroupTable;
    uint32_t RouteCount;
    EFI_IP4_ROUTE_TABLE* RouteTable;
    uint32_t IcmpTypeCount;
    const EFI_IP4_ICMP_TYPE* IcmpTypeList;
};
static_assert(sizeof(EFI_IP4_MODE_DATA) == 88);

// As on the wire: the 16-bit fields are in network byte order.
struct [[gnu::packed]] EFI_IP4_HEADER {
    uint8_t VersionAndLength;
    uint8_t TypeOfService;
    uint16_t TotalLength;
    uint16_t Identification;
    uint16_t Fragmentation;
    uint8_t TimeToLive;
    uint8_t Protocol;
    uint16_t Checksum;
    EFI_IPv4_ADDRESS SourceAddress;
    EFI_IPv4_ADDRESS DestinationAddress;
};
static_assert(sizeof(EFI_IP4_HEADER) == 20);

struct EFI_IP4_RECEIVE_DATA {
    EFI_TIME TimeStamp;
    EFI_EVENT RecycleSignal;
    uint32_t HeaderLength;
    EFI_IP4_HEADER* Header;
    uint32_t OptionsLength;
    void* Options;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_IP4_RECEIVE_DATA) == 80);

struct EFI_IP4_OVERRIDE_DATA {
    EFI_IPv4_ADDRESS SourceAddress;
    EFI_IPv4_ADDRESS GatewayAddress;
    uint8_t Protocol;
    uint8_t TypeOfService;
    uint8_t TimeToLive;
    bool DoNotFragment;
};
static_assert(sizeof(EFI_IP4_OVERRIDE_DATA) == 12);

struct EFI_IP4_TRANSMIT_DATA {
    EFI_IPv4_ADDRESS DestinationAddress;
    const EFI_IP4_OVERRIDE_DATA* OverrideData;
    uint32_t OptionsLength;
    const void* OptionsBuffer;
    uint32_t TotalDataLength;
    uint32_t FragmentCount;
    EFI_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_IP4_TRANSMIT_DATA) == 56);

struct EFI_IP4_COMPLETION_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS Status;
    union {
        EFI_IP4_RECEIVE_DATA* RxData;
        EFI_IP4_TRANSMIT_DATA* TxData;
    } Packet;
};

struct EFI_IP4_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gIp4ProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gIp4ServiceBindingGuid;
    using SELF = EFI_IP4_PROTOCOL;

    EFI_STATUS(*GetModeData)
    (SELF* self, EFI_IP4_MODE_DATA* mode, EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
     EFI_SIMPLE_NETWORK_MODE* snpMode);
    EFI_STATUS (*Configure)(SELF* self, const EFI_IP4_CONFIG_DATA* config);
    EFI_STATUS (*Groups)(SELF* self, bool join, const EFI_IPv4_ADDRESS* group);
    EFI_STATUS(*Routes)
    (SELF* self, bool remove, const EFI_IPv4_ADDRESS* subnet, const EFI_IPv4_ADDRESS* mask,
     const EFI_IPv4_ADDRESS* gateway);
    EFI_STATUS (*Transmit)(SELF* self, EFI_IP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Receive)(SELF* self, EFI_IP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Cancel)(SELF* self, EFI_IP4_COMPLETION_TOKEN* token);
    EFI_STATUS (*Poll)(SELF* self);
};
static_assert(sizeof(EFI_IP4_PROTOCOL) == 64);
