// TCP over IPv4 and IPv6. The records that the two versions lay out alike are declared once.
#pragma once

#include "uefi/protocol/ip4.h"
#include "uefi/protocol/ip6.h"

inline constexpr EFI_GUID gTcp4ServiceBindingGuid = "00720665-67eb-4a99-baf7-d3c33a1c7cc9"_guid;
inline constexpr EFI_GUID gTcp4ProtocolGuid = "65530bc7-a359-410f-b010-5aadc7ec2b62"_guid;
inline constexpr EFI_GUID gTcp6ServiceBindingGuid = "ec20eb79-6c1a-4664-9a0d-d2e4cc16d664"_guid;
inline constexpr EFI_GUID gTcp6ProtocolGuid = "46e44855-bd60-4ab7-ab0d-a679b9447d77"_guid;

enum EFI_TCP_CONNECTION_STATE : uint32_t {
    TcpStateClosed,
    TcpStateListen,
    TcpStateSynSent,
    TcpStateSynReceived,
    TcpStateEstablished,
    TcpStateFinWait1,
    TcpStateFinWait2,
    TcpStateClosing,
    TcpStateTimeWait,
    TcpStateCloseWait,
    TcpStateLastAck,
};

struct EFI_TCP_OPTION {
    uint32_t ReceiveBufferSize;
    uint32_t SendBufferSize;
    uint32_t MaxSynBackLog;
    uint32_t ConnectionTimeout;
    uint32_t DataRetries;
    uint32_t FinTimeout;
    uint32_t TimeWaitTimeout;
    uint32_t KeepAliveProbes;
    uint32_t KeepAliveTime;
    uint32_t KeepAliveInterval;
    bool EnableNagle;
    bool EnableTimeStamp;
    bool EnableWindowScaling;
    bool EnableSelectiveAck;
    bool EnablePathMtuDiscovery;
};
static_assert(sizeof(EFI_TCP_OPTION) == 48);

struct EFI_TCP4_ACCESS_POINT {
    bool UseDefaultAddress;
    EFI_IPv4_ADDRESS StationAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint16_t StationPort;
    EFI_IPv4_ADDRESS RemoteAddress;
    uint16_t RemotePort;
    bool ActiveFlag;
};
static_assert(sizeof(EFI_TCP4_ACCESS_POINT) == 20);

struct EFI_TCP4_CONFIG_DATA {
    uint8_t TypeOfService;
    uint8_t TimeToLive;
    EFI_TCP4_ACCESS_POINT AccessPoint;
    EFI_TCP_OPTION* ControlOption;
};
static_assert(sizeof(EFI_TCP4_CONFIG_DATA) == 32);

struct EFI_TCP6_ACCESS_POINT {
    EFI_IPv6_ADDRESS StationAddress;
    uint16_t StationPort;
    EFI_IPv6_ADDRESS RemoteAddress;
    uint16_t RemotePort;
    bool ActiveFlag;
};
static_assert(sizeof(EFI_TCP6_ACCESS_POINT) == 38);

struct EFI_TCP6_CONFIG_DATA {
    uint8_t TrafficClass;
    uint8_t HopLimit;
    EFI_TCP6_ACCESS_POINT AccessPoint;
    EFI_TCP_OPTION* ControlOption;
};
static_assert(sizeof(EFI_TCP6_CONFIG_DATA) == 48);

struct EFI_TCP_RECEIVE_DATA {
    bool UrgentFlag;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_TCP_RECEIVE_DATA) == 32);

struct EFI_TCP_TRANSMIT_DATA {
    bool Push;
    bool Urgent;
    uint32_t DataLength;
    uint32_t FragmentCount;
    EFI_FRAGMENT_DATA FragmentTable[1];
};
static_assert(sizeof(EFI_TCP_TRANSMIT_DATA) == 32);

struct EFI_TCP_COMPLETION_TOKEN {
    EFI_EVENT Event;
    EFI_STATUS Status;
};
static_assert(sizeof(EFI_TCP_COMPLETION_TOKEN) == 16);

struct EFI_TCP_IO_TOKEN {
    EFI_TCP_COMPLETION_TOKEN CompletionToken;
    union {
        EFI_TCP_RECEIVE_DATA* RxData;
        EFI_TCP_TRANSMIT_DATA* TxData;
    } Packet;
};

struct EFI_TCP_CLOSE_TOKEN {
    EFI_TCP_COMPLETION_TOKEN CompletionToken;
    bool AbortOnClose;
};
static_assert(sizeof(EFI_TCP_CLOSE_TOKEN) == 24);

struct EFI_TCP_LISTEN_TOKEN;

struct EFI_TCP4_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gTcp4ProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gTcp4ServiceBindingGuid;
    using SELF = EFI_TCP4_PROTOCOL;

    EFI_STATUS(*GetModeData)
    (SELF* self, EFI_TCP_CONNECTION_STATE* state, EFI_TCP4_CONFIG_DATA* config,
     EFI_IP4_MODE_DATA* ipMode, EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
     EFI_SIMPLE_NETWORK_MODE* snpMode);
    EFI_STATUS (*Configure)(SELF* self, const EFI_TCP4_CONFIG_DATA* config);
    EFI_STATUS(*Routes)
    (SELF* self, bool remove, const EFI_IPv4_ADDRESS* subnet, const EFI_IPv4_ADDRESS* mask,
     const EFI_IPv4_ADDRESS* gateway);
    EFI_STATUS (*Connect)(SELF* self, EFI_TCP_COMPLETION_TOKEN* token);
    EFI_STATUS (*Accept)(SELF* self, EFI_TCP_LISTEN_TOKEN* token);
    EFI_STATUS (*Transmit)(SELF* self, EFI_TCP_IO_TOKEN* token);
    EFI_STATUS (*Receive)(SELF* self, EFI_TCP_IO_TOKEN* token);
    EFI_STATUS (*Close)(SELF* self, EFI_TCP_CLOSE_TOKEN* token);
    EFI_STATUS (*Cancel)(SELF* self, EFI_TCP_COMPLETION_TOKEN* token);
    EFI_STATUS (*Poll)(SELF* self);
};
static_assert(sizeof(EFI_TCP4_PROTOCOL) == 80);

struct EFI_TCP6_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gTcp6ProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gTcp6ServiceBindingGuid;
    using SELF = EFI_TCP6_PROTOCOL;

    EFI_STATUS(*GetModeData)
    (SELF* self, EFI_TCP_CONNECTION_STATE* state, EFI_TCP6_CONFIG_DATA* config,
     EFI_IP6_MODE_DATA* ipMode, EFI_MANAGED_NETWORK_CONFIG_DATA* mnpConfig,
     EFI_SIMPLE_NETWORK_MODE* snpMode);
    EFI_STATUS (*Configure)(SELF* self, const EFI_TCP6_CONFIG_DATA* config);
    EFI_STATUS (*Connect)(SELF* self, EFI_TCP_COMPLETION_TOKEN* token);
    EFI_STATUS (*Accept)(SELF* self, EFI_TCP_LISTEN_TOKEN* token);
    EFI_STATUS (*Transmit)(SELF* self, EFI_TCP_IO_TOKEN* token);
    EFI_STATUS (*Receive)(SELF* self, EFI_TCP_IO_TOKEN* token);
    EFI_STATUS (*Close)(SELF* self, EFI_TCP_CLOSE_TOKEN* token);
    EFI_STATUS (*Cancel)(SELF* self, EFI_TCP_COMPLETION_TOKEN* token);
    EFI_STATUS (*Poll)(SELF* self);
};
static_assert(sizeof(EFI_TCP6_PROTOCOL) == 72);
