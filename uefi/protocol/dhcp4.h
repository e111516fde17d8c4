// DHCPv4: acquiring a lease, with the caller choosing among the offers.
#pragma once

#include "uefi/protocol/service_binding.h"

inline constexpr EFI_GUID gDhcp4ServiceBindingGuid = "9d9a39d8-bd42-4a73-a4d5-8ee94be11380"_guid;
inline constexpr EFI_GUID gDhcp4ProtocolGuid = "8a219718-4ef5-4761-91c8-c0f04bda9e56"_guid;

struct [[gnu::packed]] EFI_DHCP4_PACKET_OPTION {
    uint8_t OpCode;
    uint8_t Length;
    uint8_t Data[];
};

// As on the wire: the wider fields are in network byte order.
struct [[gnu::packed]] EFI_DHCP4_HEADER {
    uint8_t OpCode;
    uint8_t HwType;
    uint8_t HwAddrLen;
    uint8_t Hops;
    uint32_t Xid;
    uint16_t Seconds;
    uint16_t Reserved;
    EFI_IPv4_ADDRESS ClientAddr;
    EFI_IPv4_ADDRESS YourAddr;
    EFI_IPv4_ADDRESS ServerAddr;
    EFI_IPv4_ADDRESS GatewayAddr;
    uint8_t ClientHwAddr[16];
    char ServerName[64];
    char BootFileName[128];
};
static_assert(sizeof(EFI_DHCP4_HEADER) == 236);

struct [[gnu::packed]] EFI_DHCP4_PACKET {
    uint32_t Size;   // of the whole buffer
    uint32_t Length; // of the message, which begins with Header
    EFI_DHCP4_HEADER Header;
    uint32_t Magik;
    uint8_t Option[];
};
static_assert(sizeof(EFI_DHCP4_PACKET) == 248);

enum EFI_DHCP4_STATE : uint32_t {
    Dhcp4Stopped,
    Dhcp4Init,
    Dhcp4Selecting,
    Dhcp4Requesting,
    Dhcp4Bound,
    Dhcp4Renewing,
    Dhcp4Rebinding,
    Dhcp4InitReboot,
    Dhcp4Rebooting,
};

enum EFI_DHCP4_EVENT : uint32_t {
    Dhcp4SendDiscover = 1,
    Dhcp4RcvdOffer,
    Dhcp4SelectOffer,
    Dhcp4SendRequest,
    Dhcp4RcvdAck,
    Dhcp4RcvdNak,
    Dhcp4SendDecline,
    Dhcp4BoundCompleted,
    Dhcp4EnterRenewing,
    Dhcp4EnterRebinding,
    Dhcp4AddressLost,
    Dhcp4Fail,
};

struct EFI_DHCP4_PROTOCOL;
struct EFI_DHCP4_TRANSMIT_RECEIVE_TOKEN;

using EFI_DHCP4_CALLBACK = EFI_STATUS (*)(EFI_DHCP4_PROTOCOL* self, void* context,
                                          EFI_DHCP4_STATE state, EFI_DHCP4_EVENT event,
                                          EFI_DHCP4_PACKET* packet, EFI_DHCP4_PACKET** newPacket);

// Time-outs are in seconds, one for each try.
struct EFI_DHCP4_CONFIG_DATA {
    uint32_t DiscoverTryCount;
    const uint32_t* DiscoverTimeout;
    uint32_t RequestTryCount;
    const uint32_t* RequestTimeout;
    EFI_IPv4_ADDRESS ClientAddress;
    EFI_DHCP4_CALLBACK Dhcp4Callback;
    void* CallbackContext;
    uint32_t OptionCount;
    const EFI_DHCP4_PACKET_OPTION* const* OptionList;
};
static_assert(sizeof(EFI_DHCP4_CONFIG_DATA) == 72);

struct EFI_DHCP4_MODE_DATA {
    EFI_DHCP4_STATE State;
    EFI_DHCP4_CONFIG_DATA ConfigData;
    EFI_IPv4_ADDRESS ClientAddress;
    EFI_MAC_ADDRESS ClientMacAddress;
    EFI_IPv4_ADDRESS ServerAddress;
    EFI_IPv4_ADDRESS RouterAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint32_t LeaseTime;
    EFI_DHCP4_PACKET* ReplyPacket;
};
static_assert(sizeof(EFI_DHCP4_MODE_DATA) == 144);

struct EFI_DHCP4_PROTOCOL {
    static constexpr const EFI_GUID& kGuid = gDhcp4ProtocolGuid;
    static constexpr const EFI_GUID& kServiceBindingGuid = gDhcp4ServiceBindingGuid;
    using SELF = EFI_DHCP4_PROTOCOL;

    EFI_STATUS (*GetModeData)(SELF* self, EFI_DHCP4_MODE_DATA* mode);
    EFI_STATUS (*Configure)(SELF* self, const EFI_DHCP4_CONFIG_DATA* config);
    EFI_STATUS (*Start)(SELF* self, EFI_EVENT completion);
    EFI_STATUS (*RenewRebind)(SELF* self, bool rebind, EFI_EVENT completion);
    EFI_STATUS (*Release)(SELF* self);
    EFI_STATUS (*Stop)(SELF* self);
    EFI_STATUS(*Build)
    (SELF* self, const EFI_DHCP4_PACKET* seed, uint32_t deleteCount, const uint8_t* deleteList,
     uint32_t appendCount, const EFI_DHCP4_PACKET_OPTION* const* appendList,
     EFI_DHCP4_PACKET** packet);
    EFI_STATUS (*TransmitReceive)(SELF* self, EFI_DHCP4_TRANSMIT_RECEIVE_TOKEN* token);
    EFI_STATUS(*Parse)
    (SELF* self, const EFI_DHCP4_PACKET* packet, uint32_t* count,
     const EFI_DHCP4_PACKET_OPTION** options);
};
static_assert(sizeof(EFI_DHCP4_PROTOCOL) == 72);
