// IPv6: datagrams, routes, neighbours and multicast groups.
#pragma once

#include "uefi/protocol/managed_network.h"

inline constexpr EFI_GUID gIp6ServiceBindingGuid = "ec835dd3-fe0f-617b-a621-b350c3e13388"_guid;
inline constexpr EFI_GUID gIp6ProtocolGuid = "2c8759d5-5c2d-66ef-925f-b66c101957e2"_guid;

struct EFI_IP6_CONFIG_DATA {
    uint8_t DefaultProtocol;
    bool AcceptAnyProtocol;
    bool AcceptIcmpErrors;
    bool AcceptPromiscuous;
    EFI_IPv6_ADDRESS DestinationAddress;
    EFI_IPv6_ADDRESS StationAddress;
    uint8_t TrafficClass;
    uint8_t HopLimit;
    uint32_t FlowLabel;
    uint32_t ReceiveTimeout;
    uint32_t TransmitTimeout;
};
static_assert(sizeof(EFI_IP6_CONFIG_DATA) == 52);

struct EFI_IP6_ADDRESS_INFO {
    EFI_IPv6_ADDRESS Address;
    uint8_t PrefixLength;
};
static_assert(sizeof(EFI_IP6_ADDRESS_INFO) == 17);

struct EFI_IP6_ROUTE_TABLE {
    EFI_IPv6_ADDRESS Gateway;
    EFI_IPv6_ADDRESS Destination;
    uint8_t PrefixLength;
};
static_assert(sizeof(EFI_IP6_ROUTE_TABLE) == 33);

struct EFI_IP6_NEIGHBOR_CACHE;
struct EFI_IP6_ICMP_TYPE;

// Each table is pool memory for the caller to free.
struct EFI_IP6_MODE_DATA {
    bool IsStarted;
    uint32_t MaxPacketSize;
    EFI_IP6_CONFIG_DATA ConfigData;
    bool IsConfigured;
    uint32_t AddressCount;
    EFI_IP6_ADDRESS_INFO* AddressList;
    uint32_t GroupCount;
    EFI_IPv6_ADDRESS* GroupTable;
    uint32_t RouteCount;
    EFI_IP6_ROUTE_TABLE* RouteTable;
    uint32_t NeighborCount;
    EFI_IP6_NEIGHBOR_CACHE* NeighborCache;
    uint32_t PrefixCount;
    EFI_IP6_ADDRESS_INFO* PrefixTable;
    uint32_t IcmpTypeCount;
    EFI_IP6_ICMP_TYPE* IcmpTypeList;
};
static_assert(sizeof(EFI_IP6_MODE_DATA) == 160);

// As on the wire: the wider fields are in network byte order.
struct [[gnu::packed]] EFI_IP6_HEADER {
    uint32_t VersionClassAndFlow;
    uint16_t PayloadLength;
    uint8_t NextHeader;
    uint8_t HopLimit;
    EFI_IPv6_ADDRESS SourceAddress;
    EFI_IPv6_ADDRESS DestinationAddress;
};
static_assert(sizeof(EFI_IP6_HEADER) == 40);

struct EFI_IP6_RECEIVE_DATA {
    EFI_TIME TimeStamp;
    EFI_EVENT RecycleSignal;
    uint32_t HeaderLength;
    EFI_IP6_HEADER* Header;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_IP6_RECEIVE_DATA) == 64);

struct EFI_IP6_OVERRIDE_DATA {
    uint8_t Protocol;
    uint8_t HopLimit;
    uint32_t FlowLabel;
};
static_assert(sizeof(EFI_IP6_OVERRIDE_DATA) == 8);

struct EFI_IP6_TRANSMIT_DATA {
    EFI_IPv6_ADDRESS DestinationAddress;
    const EFI_IP6_OVERRIDE_DATA* OverrideData;
    uint32_t ExtHdrsLength;
    const void* ExtHdrs;
    uint8_t NextHeader;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_IP6_TRANSMIT_DATA) == 72);

struct EFI_IP6_COMPLETION_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS Status;
    union {
        EFI_IP6_RECEIVE_DATA* RxData;
        EFI_IP6_TRANSMIT_DATA* TxData;
    } Packet;
};

struct EFI_IP6_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gIp6ProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gIp6ServiceBindingGuid;
    using SELF = EFI_IP6_PROTOCOL;

    EFI_STATUS(*GetModeData)
    (SELF* self, EFI_IP6_MODE_DATA* mode, EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
     EFI_SIMPLE_NETWORK_MODE* snpMode);
    EFI_STATUS (*Configure)(SELF* self, const EFI_IP6_CONFIG_DATA* config);
    EFI_STATUS (*Groups)(SELF* self, bool join, const EFI_IPv6_ADDRESS* group);
    EFI_STATUS(*Routes)
    (SELF* self, bool remove, const EFI_IPv6_ADDRESS* destination, uint8_t prefixLength,
     const EFI_IPv6_ADDRESS* gateway);
    EFI_STATUS(*Neighbors)
    (SELF* self, bool remove, const EFI_IPv6_ADDRESS* target, const EFI_MAC_ADDRESS* linkAddress,
     uint32_t timeout, bool override);
    EFI_STATUS (*Transmit)(SELF* self, EFI_IP6_COMPLETION_TOKEN* token);
    EFI_STATUS (*Receive)(SELF* self, EFI_IP6_COMPLETION_TOKEN* token);
    EFI_STATUS (*Cancel)(SELF* self, EFI_IP6_COMPLETION_TOKEN* token);
    EFI_STATUS (*Poll)(SELF* self);
};
static_assert(sizeof(EFI_IP6_PROTOCOL) == 72);
